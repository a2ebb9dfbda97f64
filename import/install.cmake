# SPDX-License-Identifier: MIT
# Install of the importer library. Components: `lib` holds what a program needs at run
# time (the shared library with its SONAME link); `dev` what a build against the library
# needs (headers, the static library, the .so link, the CMake package, the pkg-config file).
include(CMakePackageConfigHelpers)

set(import3ds_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/import3ds)

install(TARGETS import3ds_static EXPORT import3ds-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(TARGETS import3ds_shared EXPORT import3ds-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/import3ds
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev FILES_MATCHING PATTERN "*.h")

install(EXPORT import3ds-targets NAMESPACE import3ds:: FILE import3ds-targets.cmake
  DESTINATION ${import3ds_cmake_dir} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/import3ds-config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/import3ds-config.cmake
  INSTALL_DESTINATION ${import3ds_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/import3ds-config-version.cmake
  VERSION ${IMPORT3DS_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/import3ds-config.cmake ${CMAKE_CURRENT_BINARY_DIR}/import3ds-config-version.cmake
  DESTINATION ${import3ds_cmake_dir} COMPONENT dev)

# pkg-config: the prefix is taken from the .pc file's own place, so a tree installed with
# --prefix elsewhere than CMAKE_INSTALL_PREFIX still points at itself.
file(RELATIVE_PATH import3ds_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" import3ds_pc_to_prefix "${import3ds_pc_to_prefix}")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/import3ds.pc.in ${CMAKE_CURRENT_BINARY_DIR}/import3ds.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/import3ds.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
