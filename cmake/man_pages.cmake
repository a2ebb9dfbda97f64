# SPDX-License-Identifier: MIT
# Man pages, section 1. help2man writes each program's page at build time from its --help, so
# the page lists exactly the options the program has, and from its --version, so the page's
# version and COPYRIGHT section (the licence line) are what the program prints. Pages are
# installed gzipped, as Debian wants.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
v3ds_packages_for_missing(missing HELP2MAN help2man GZIP gzip)
if(missing)
  v3ds_component_missing("man pages" ${missing})
else()
  v3ds_component_built("man pages")
endif()

set(V3DS_MAN_DIR ${PROJECT_BINARY_DIR}/man)

# v3ds_gzip_man_page(PAGE): PAGE, in V3DS_MAN_DIR, gzipped beside it (target NAME-man, NAME
# the page's file name) and installed in component bin.
function(v3ds_gzip_man_page page)
  get_filename_component(name ${page} NAME)
  set(packed ${page}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${GZIP} -9 -n -k -f ${page}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${name}-man ALL DEPENDS ${packed})
  install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT bin)
endfunction()

# v3ds_man_page(TARGET DESCRIPTION): the page of program TARGET, from its --help.
function(v3ds_man_page target description)
  if(NOT HELP2MAN OR NOT GZIP)
    return()
  endif()
  set(page ${V3DS_MAN_DIR}/${target}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${V3DS_MAN_DIR}
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
      --name=${description} --output=${page} $<TARGET_FILE:${target}>
    DEPENDS ${target}
    COMMENT "Writing the man page of ${target} from its --help"
    VERBATIM)
  v3ds_gzip_man_page(${page})
endfunction()

