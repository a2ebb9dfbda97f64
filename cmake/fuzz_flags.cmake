# SPDX-License-Identifier: MIT
# The fuzz build (V3DS_BUILD_FUZZ, preset `fuzz`): every library and program of this build is
# compiled with libFuzzer's coverage feedback and the address and undefined-behaviour
# sanitizers, so the fuzz targets link the ordinary library targets (fuzz/CMakeLists.txt) and
# follow their link graph as it is. Only the fuzz targets add libFuzzer's main.
if(NOT V3DS_BUILD_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "V3DS_BUILD_FUZZ needs clang (libFuzzer); use the fuzz preset")
endif()
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
  -fsanitize=fuzzer-no-link)
add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
