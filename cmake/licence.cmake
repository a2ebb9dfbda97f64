# SPDX-License-Identifier: MIT
# The licence travels with every install component: each gets the machine-readable Debian
# copyright file (cmake/debian/copyright: the MIT text, "Expat" in Debian's names) in
# share/doc/PACKAGE/copyright, where Debian's packages must carry it, and where a plain
# `cmake --install` puts it too. A second LICENSE file there would be a duplicate that
# Debian's checks flag, so the packages carry this one file.
# The package names: viewer3ds (bin), libimport3dsN (lib, N the SONAME version) and
# libimport3ds-dev (dev).
set(V3DS_LIB_PACKAGE libimport3ds${IMPORT3DS_SOVERSION})
get_cmake_property(licence_components COMPONENTS)
set(licence_packages viewer3ds ${V3DS_LIB_PACKAGE} libimport3ds-dev)
set(licence_package_components bin lib dev)
foreach(component package IN ZIP_LISTS licence_package_components licence_packages)
  if(component IN_LIST licence_components)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  endif()
endforeach()
