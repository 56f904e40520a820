# The floors' check on small trees: each case adds one include line to a tree that
# keeps to its board and runs include_graph.cmake on it, which must pass or fail on
# that line. Every failing case is ocean including its peer host.
#
#   cmake -DWORK=<scratch folder> -P include_graph_cases.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT WORK)
  message(FATAL_ERROR "WORK is not set")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/include_graph.cmake)

# low on floor 0; ocean and host beside each other on floor 1, both on low. ocean/host
# is a folder of ocean's own that shares host's name.
set(board [=[
{"floors": [
  {"floor": 0, "name": "base", "folders": {"low": {"what": "", "may_include": []}}},
  {"floor": 1, "name": "leaves", "folders": {
    "ocean": {"what": "", "may_include": ["low"]},
    "host": {"what": "", "may_include": ["low"]}}}
]}
]=])
set(tree_files low/low.h host/frame_timer.h ocean/ocean.h ocean/detail/inner.h ocean/host/local.h
               tests/helper.h)

# name | file that holds the line | the include line | pass or fail
set(cases
  "parent path to a peer|ocean/sea.cpp|#include \"../host/frame_timer.h\"|fail"
  "angle path to a peer|ocean/sea.cpp|#include <host/frame_timer.h>|fail"
  "root path to a peer|ocean/sea.cpp|#include \"host/frame_timer.h\"|fail"
  "two levels up to a peer|ocean/detail/deep.cpp|#include \"../../host/frame_timer.h\"|fail"
  "dot and parent to a peer|ocean/sea.cpp|#include \"./../host/frame_timer.h\"|fail"
  "spaces around the hash|ocean/sea.cpp|  #  include   \"../host/frame_timer.h\"|fail"
  "missing header of a peer|ocean/sea.cpp|#include \"host/not_written_yet.h\"|fail"
  "missing header by parent path|ocean/sea.cpp|#include \"../host/not_written_yet.h\"|fail"
  "peer from a header|ocean/ocean.h|#include \"../host/frame_timer.h\"|fail"
  "lower floor by parent path|ocean/sea.cpp|#include \"../low/low.h\"|pass"
  "lower floor by angle path|ocean/sea.cpp|#include <low/low.h>|pass"
  "own header beside|ocean/sea.cpp|#include \"ocean.h\"|pass"
  "own header by root path|ocean/sea.cpp|#include \"ocean/ocean.h\"|pass"
  "own header one level up|ocean/detail/deep.cpp|#include \"../ocean.h\"|pass"
  "own subfolder named like a peer|ocean/sea.cpp|#include \"host/local.h\"|pass"
  "system header|ocean/sea.cpp|#include <windows.h>|pass"
  "standard header|ocean/sea.cpp|#include <cstdint>|pass"
  "system header named like a peer's folder|ocean/sea.cpp|#include <host/not_in_the_tree.h>|pass"
  "folder not on the board|ocean/sea.cpp|#include \"../tests/helper.h\"|pass"
)

set(failures 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 what)
  list(GET fields 1 file)
  list(GET fields 2 line)
  list(GET fields 3 expected)
  set(root ${WORK}/include_graph_case)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/board.json "${board}")
  foreach(name IN LISTS tree_files)
    file(WRITE ${root}/${name} "#pragma once\n")
  endforeach()
  file(APPEND ${root}/${file} "#include <cstddef>\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DWHITEBOARD=${root}/board.json -P ${check}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # A failure counts only when it names the include: not for a broken tree or board.
  if(result EQUAL 0)
    set(outcome pass)
  elseif(output MATCHES "\\(ocean, floor 1\\) includes host")
    set(outcome fail)
  else()
    set(outcome "fail for another reason")
  endif()
  if(NOT outcome STREQUAL expected)
    message(SEND_ERROR "${what}: ${line} in ${file} should ${expected}, did ${outcome}:\n${output}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK}/include_graph_case)

list(LENGTH cases count)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${count} cases of the floors' check went wrong")
endif()
message(STATUS "include graph cases: all ${count} as expected")
