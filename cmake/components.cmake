# SPDX-License-Identifier: MIT
# What configure builds, and why a part is left out. Every component gets one line in the
# summary at the end of configure. With V3DS_REQUIRE_ALL a component whose dependencies are
# missing fails configure, naming the Debian packages that bring them; without it the
# component is left out and its line says what to install. A component switched off by an
# option is never an error.
option(V3DS_REQUIRE_ALL "Fail configure when a component's dependencies are missing" OFF)

# v3ds_component_missing(NAME PACKAGES...): NAME cannot be built until PACKAGES are installed.
function(v3ds_component_missing name)
  list(JOIN ARGN " " packages)
  set_property(GLOBAL PROPERTY V3DS_WHY_${name} "skipped: missing Debian packages ${packages}")
  if(V3DS_REQUIRE_ALL)
    message(SEND_ERROR "${name} cannot be built: install the Debian packages ${packages}"
      " (or configure with -DV3DS_REQUIRE_ALL=OFF to leave it out)")
  endif()
endfunction()

# v3ds_component_off(NAME REASON): NAME is not built on purpose (an option, another part off).
function(v3ds_component_off name reason)
  set_property(GLOBAL PROPERTY V3DS_WHY_${name} "off: ${reason}")
endfunction()

# v3ds_component_built(NAME): for components that are not one target.
function(v3ds_component_built name)
  set_property(GLOBAL PROPERTY V3DS_WHY_${name} "built")
endfunction()

# v3ds_packages_for_missing(OUT FOUND_VAR PACKAGE [FOUND_VAR PACKAGE]...): the packages
# whose result variable is false.
function(v3ds_packages_for_missing out)
  set(packages "")
  while(ARGN)
    list(POP_FRONT ARGN found package)
    if(NOT ${found})
      list(APPEND packages ${package})
    endif()
  endwhile()
  set(${out} ${packages} PARENT_SCOPE)
endfunction()

# v3ds_component_line(NAME [TARGET]): "built" when TARGET exists, else what was recorded.
function(v3ds_component_line name)
  if(ARGN AND TARGET ${ARGN})
    set(state "built")
  else()
    get_property(state GLOBAL PROPERTY V3DS_WHY_${name})
    if(NOT state)
      set(state "not built")
    endif()
  endif()
  string(LENGTH "${name}" length)
  math(EXPR pad "26 - ${length}")
  if(pad LESS 1)
    set(pad 1)
  endif()
  string(REPEAT " " ${pad} spaces)
  message(STATUS "  ${name}${spaces}${state}")
endfunction()

# The summary at the end of configure, one line per component.
function(v3ds_print_components)
  message(STATUS "Components:")
  v3ds_component_line("import3ds library" import3ds)
  v3ds_component_line("bitmap3ds library" bitmap3ds)
  v3ds_component_line("mesh3ds library" mesh3ds)
  v3ds_component_line("texture decoders" texture3ds)
  v3ds_component_line(3ds-viewer 3ds-viewer)
  v3ds_component_line(3ds-inspect 3ds-inspect)
  v3ds_component_line(3ds-snapshot 3ds-snapshot)
  v3ds_component_line(3ds-convert 3ds-convert)
  v3ds_component_line("sample models" samples)
  v3ds_component_line(tests import_tests)
  v3ds_component_line("viewer end-to-end tests")
  v3ds_component_line("library consumer tests" import3ds_consumers_test)
  v3ds_component_line(benchmarks bench_import)
  v3ds_component_line("fuzz targets" fuzz_import)
  v3ds_component_line("man pages")
  v3ds_component_line("Debian packages")
endfunction()
