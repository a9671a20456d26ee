# Run after a test executable is linked: lists its top-level Boost.Test suites and cases and
# writes one CTest entry for each, so that ctest runs them in parallel.
# -D EXE=<executable> -D NAME=<area> -D OUT=<file> -D WORKDIR=<folder>
# -D SWEEPS=<entry,entry,...>: entries labelled "sweep" (long measured sweeps that the
# sanitizer pass leaves to the release pass).
# -D COSTS=<file>: lines "<entry> <seconds>", the entries ctest starts first (tests/test_costs.txt).
cmake_minimum_required(VERSION 3.25)
# The listing starts the framework's log: a home of its own keeps it out of the real one.
set(home "${WORKDIR}/list-home-${NAME}")
file(MAKE_DIRECTORY "${home}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "ZARN_HOME=${home}" ${EXE} --list_content
  OUTPUT_VARIABLE listed ERROR_VARIABLE listed RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${home}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --list_content failed (${rc}):\n${listed}")
endif()
set(costs "")
if(COSTS AND EXISTS "${COSTS}")
  file(STRINGS "${COSTS}" costs REGEX "^[^#]")
endif()
string(REPLACE "\n" ";" lines "${listed}")
string(REPLACE "," ";" sweeps "${SWEEPS}")
set(text "")
foreach(line IN LISTS lines)
  # Top-level entries start at the margin; enabled ones end with '*'.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\*$")
    set(entry ${CMAKE_MATCH_1})
    string(APPEND text "add_test(\"${NAME}/${entry}\" \"${EXE}\" \"--run_test=${entry}\" \"--log_level=warning\" \"--report_level=short\")\n")
    set(labels "${NAME}")
    if("${NAME}/${entry}" IN_LIST sweeps)
      string(APPEND labels ";sweep")
    endif()
    set(cost "")
    foreach(line IN LISTS costs)
      if(line MATCHES "^${NAME}/${entry} ([0-9]+)$")
        set(cost " COST ${CMAKE_MATCH_1}")
      endif()
    endforeach()
    string(APPEND text "set_tests_properties(\"${NAME}/${entry}\" PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" LABELS \"${labels}\"${cost})\n")
  endif()
endforeach()
if(text STREQUAL "")
  message(FATAL_ERROR "${EXE} lists no tests")
endif()
file(WRITE ${OUT} "${text}")
