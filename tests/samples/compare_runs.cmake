# SPDX-License-Identifier: MIT
# Runs the sample generator into SCRATCH and compares every file in FILES with REFERENCE.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make-samples failed: ${rc}")
endif()
foreach(f ${FILES})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${REFERENCE}/${f} ${SCRATCH}/${f}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${f} differs between two runs of make-samples")
  endif()
endforeach()
message(STATUS "all sample files identical across runs")
