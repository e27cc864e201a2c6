# Project-wide compile flags. Warnings apply to our own targets only (tidewell_warnings).
add_library(tidewell_warnings INTERFACE)
target_compile_options(tidewell_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual)
if(TIDEWELL_WERROR)
  target_compile_options(tidewell_warnings INTERFACE -Werror)
endif()

if(TIDEWELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing: every target is instrumented for coverage and checked by the sanitizers; only the
# fuzz programs themselves link libFuzzer's main (fuzz/CMakeLists.txt).
if(TIDEWELL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
