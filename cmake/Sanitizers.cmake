# Instrumentation for the deep checks. It must reach every target, the core included, so it is
# set for the whole build rather than per target.

if(OSV_FUZZ AND OSV_SANITIZE)
  message(FATAL_ERROR "OSV_FUZZ and OSV_SANITIZE are separate build folders; choose one")
endif()

if(OSV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(OSV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "OSV_FUZZ needs clang for libFuzzer (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Libraries get coverage only; the fuzz targets themselves link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined
                      -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore.txt)
  add_link_options(-fsanitize=address,undefined)
endif()
