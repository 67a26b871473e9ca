# Runs the layering check on the fixture tree given as VARKO_ROOT and
# compares what it reports, line by line, with the offences listed in
# <VARKO_ROOT>/expected.txt: every one must be found, nothing else may be.
#   cmake -DVARKO_ROOT=<fixture> -DVARKO_CHECK=<VarkoCheckLayers.cmake> -P LayeringCheckTest.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DVARKO_ROOT=${VARKO_ROOT} -P ${VARKO_CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE ignored)
if(result EQUAL 0)
  message(FATAL_ERROR "The layering check passed a fixture tree full of offences")
endif()
if(NOT output MATCHES "Layering: ([0-9]+) break\\(s\\) of the layer order")
  message(FATAL_ERROR "The layering check failed without its summary:\n${output}")
endif()
set(count ${CMAKE_MATCH_1})

# The offences are the lines indented under the summary.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(found)
foreach(line ${lines})
  if(line MATCHES "^    (.+)$")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
file(STRINGS ${VARKO_ROOT}/expected.txt expected)

set(missing ${expected})
list(REMOVE_ITEM missing ${found})
set(extra ${found})
list(REMOVE_ITEM extra ${expected})
list(LENGTH found listed)
if(missing OR extra OR NOT listed EQUAL count)
  string(REPLACE ";" "\n  " missing "${missing}")
  string(REPLACE ";" "\n  " extra "${extra}")
  message(FATAL_ERROR "The layering check's report differs from the expected offences.\n"
                      "Not reported:\n  ${missing}\nNot expected:\n  ${extra}\n"
                      "Summary count ${count}, lines ${listed}.")
endif()
list(LENGTH expected n)
message(STATUS "All ${n} offences of the fixture tree reported, nothing else")
