# SPDX-License-Identifier: MIT
# Debian packages, one per install component, made by `cpack -G DEB` in a build tree:
#   viewer3ds         bin  3ds-viewer, 3ds-inspect, 3ds-snapshot, 3ds-convert, their man pages, the
#                          desktop entry and the thumbnailer entry
#   libimport3ds2     lib  the shared importer (the number is its SONAME version)
#   libimport3ds-dev  dev  headers, static library, CMake package, pkg-config file
# Only components that have install rules in this tree become packages. Depends of every
# package are computed by dpkg-shlibdeps from the shared libraries its files link.
# Included at the end of the top CMakeLists.txt, after every install() rule.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(FILE_PROGRAM file)
v3ds_packages_for_missing(missing DPKG_SHLIBDEPS dpkg-dev FILE_PROGRAM file)
if(missing)
  v3ds_component_missing("Debian packages" ${missing})
  return()
endif()
v3ds_component_built("Debian packages")

set(V3DS_PACKAGE_RELEASE 1)
set(V3DS_PACKAGE_MAINTAINER "viewer3ds maintainers <maintainers@viewer3ds.example>")

get_cmake_property(installed_components COMPONENTS)
set(CPACK_COMPONENTS_ALL "")
foreach(component bin lib dev)
  if(component IN_LIST installed_components)
    list(APPEND CPACK_COMPONENTS_ALL ${component})
  endif()
endforeach()

# Debian wants a changelog in every package's documentation folder (the copyright file is
# installed by cmake/licence.cmake, for every install).
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${changelog} "viewer3ds (${PROJECT_VERSION}-${V3DS_PACKAGE_RELEASE}) unstable; urgency=medium

  * Built with CPack from the project's release build.

 -- ${V3DS_PACKAGE_MAINTAINER}  ${changelog_date}
")
execute_process(COMMAND gzip -9 -n -c ${changelog} OUTPUT_FILE ${changelog}.gz)
set(package_components bin lib dev)
set(package_names viewer3ds ${V3DS_LIB_PACKAGE} libimport3ds-dev)
foreach(component package IN ZIP_LISTS package_components package_names)
  if(component IN_LIST CPACK_COMPONENTS_ALL)
    install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
      COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME viewer3ds)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${V3DS_PACKAGE_MAINTAINER})
# Debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${V3DS_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_BIN_PACKAGE_NAME viewer3ds)
set(CPACK_DEBIAN_BIN_PACKAGE_SECTION graphics)
# shared-mime-info defines image/x-3ds, the type of the desktop and thumbnailer entries.
set(CPACK_DEBIAN_BIN_PACKAGE_RECOMMENDS shared-mime-info)
set(CPACK_COMPONENT_BIN_DESCRIPTION "viewer and tools for 3DS mesh files
3ds-viewer shows 3DS models spinning in an OpenGL window. 3ds-inspect prints
what the importer reads from a 3DS file (its log, the model as JSON, the chunk
tree, a summary). 3ds-snapshot draws models offscreen into PNG files and makes
the thumbnails that file managers show for 3DS files. 3ds-convert turns 3DS
files into glTF 2.0 and OBJ files, with their materials and textures.")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${V3DS_LIB_PACKAGE})
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
# The shlibs file tells dpkg-shlibdeps of other packages which package holds the library.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# dpkg runs ldconfig once after all packages, on this trigger.
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_COMPONENT_LIB_DESCRIPTION "importer library for 3DS mesh files
The library reads triangle meshes, materials and texture coordinates from files
in the 3DS chunk format into plain arrays, whatever the bytes, and hands back a
model that is safe to draw. It has no OpenGL dependency.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libimport3ds-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS lib)
set(CPACK_COMPONENT_DEV_DESCRIPTION "importer library for 3DS mesh files - development files
Headers, the static library, the CMake package (find_package(import3ds)) and
the pkg-config file (import3ds) of the 3DS importer library.")

include(CPack)
