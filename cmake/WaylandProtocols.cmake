# tidewell_wayland_client(TARGET xml...): a static library with the client code wayland-scanner
# makes of each protocol description, its headers (<name>-client.h) on the target's include path.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_check_modules(TW_WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)

function(tidewell_wayland_client target)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  file(MAKE_DIRECTORY "${dir}")
  set(sources)
  foreach(xml IN LISTS ARGN)
    get_filename_component(name "${xml}" NAME_WE)
    set(header "${dir}/${name}-client.h")
    set(code "${dir}/${name}-protocol.c")
    add_custom_command(OUTPUT "${header}" "${code}"
      COMMAND "${WAYLAND_SCANNER}" client-header "${xml}" "${header}"
      COMMAND "${WAYLAND_SCANNER}" private-code "${xml}" "${code}"
      DEPENDS "${xml}" VERBATIM)
    list(APPEND sources "${header}" "${code}")
  endforeach()
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} SYSTEM PUBLIC "${dir}")
  target_link_libraries(${target} PUBLIC PkgConfig::TW_WAYLAND_CLIENT)
endfunction()
