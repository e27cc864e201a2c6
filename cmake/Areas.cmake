# Every folder below DIR with a CMakeLists.txt is an area: it is added on its own, so a new area
# needs no edit of a shared list.
function(tidewell_add_areas dir)
  file(GLOB children RELATIVE "${dir}" CONFIGURE_DEPENDS "${dir}/*/CMakeLists.txt")
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(area "${child}" DIRECTORY)
    add_subdirectory("${dir}/${area}")
  endforeach()
endfunction()

# tidewell_test(NAME SOURCES... [LIBS ...] [LABELS ...] [LOCK name]): one GoogleTest executable
# registered with ctest. LABELS name the services it needs (x11, keyring, pulse, atspi, xorg).
# LOCK names a shared resource (e.g. x11_desktop: the test server's pointer, focus and key
# mapping) so that ctest -j never runs two tests holding it at once.
function(tidewell_test name)
  cmake_parse_arguments(T "" "LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main tidewell_warnings)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  # Tests on a shared X server share its pointer, focus, key mapping and clipboard: unless a test
  # names its own lock, the server's label is its lock, so ctest -j never overlaps two of them.
  if(NOT T_LOCK AND "x11" IN_LIST T_LABELS)
    set(T_LOCK x11_desktop)
  elseif(NOT T_LOCK AND "xorg" IN_LIST T_LABELS)
    set(T_LOCK xorg_desktop)
  endif()
  set(lock)
  if(T_LOCK)
    set(lock RESOURCE_LOCK "${T_LOCK}")
  endif()
  # gtest_discover_tests splits a property value at ";", so only the first label can pass; the
  # lock above is derived from all of them, which is what keeps parallel runs apart.
  set(label)
  if(T_LABELS)
    list(GET T_LABELS 0 first_label)
    set(label LABELS "${first_label}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${label} ${lock})
endfunction()
