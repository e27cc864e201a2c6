# The release: its version and date, the one place both are set. The project, every program's
# --version, the AppStream release and the Debian package take them from here.
set(TIDEWELL_VERSION 0.1.0)
set(TIDEWELL_RELEASE_DATE 2026-12-30)

# `cmake -P cmake/Release.cmake` prints "VERSION DATE" for the packaging script.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${TIDEWELL_VERSION} ${TIDEWELL_RELEASE_DATE}")
endif()
