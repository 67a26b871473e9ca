# Asks the Ninja build tree VARKO_BUILD for the commands that building each
# library of the layer table runs, and fails for a library whose build does
# not run the layering check.
#   cmake -DVARKO_BUILD=<build tree> -DVARKO_LAYERS_FILE=<VarkoLayers.cmake> -P LayeringBuildOrderTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${VARKO_LAYERS_FILE})
find_program(NINJA ninja REQUIRED)
set(checked 0)
foreach(layer ${VARKO_LAYERS})
  execute_process(COMMAND ${NINJA} -C ${VARKO_BUILD} -t commands varko_${layer}
                  RESULT_VARIABLE result OUTPUT_VARIABLE commands ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    continue()   # a library whose folder does not exist yet
  endif()
  if(NOT commands MATCHES "VarkoCheckLayers\\.cmake")
    message(FATAL_ERROR "Building varko_${layer} does not run the layering check")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "No library of the layer table was found in ${VARKO_BUILD}")
endif()
message(STATUS "${checked} libraries run the layering check before they build")
