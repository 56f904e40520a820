# Fails when a folder includes a header of a folder it may not use.
#
#   cmake -DROOT=<source tree> [-DWHITEBOARD=<file>] -P include_graph.cmake
#
# The floors and what each folder may include come from architecture/whiteboard.json,
# the list the build reads its folder order and its link dependencies from. A folder
# may name only folders of lower floors, and its sources may include only its own
# headers and those of the folders it names.
#
# An include counts for the folder of the file it names, however it is spelt: a quoted
# one is looked for beside the including file first, then below the tree's root (the
# include directory every library has); an angle one below the root only. An angle
# include found nowhere in the tree is a system header. A quoted one found nowhere
# still counts for the folder its path names (from the including file's folder when it
# starts with ./ or ../, else from the root), so a missing header is checked too.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
get_filename_component(ROOT ${ROOT} ABSOLUTE)
if(NOT WHITEBOARD)
  set(WHITEBOARD ${ROOT}/architecture/whiteboard.json)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/whiteboard.cmake)
vm_read_whiteboard(${WHITEBOARD})
set(folders ${VM_FLOOR_FOLDERS})
set(faults 0)
foreach(folder IN LISTS folders)
  set(level_of_${folder} ${VM_FLOOR_OF_${folder}})
  set(allowed_${folder} ${VM_MAY_INCLUDE_${folder}})
endforeach()

# The board itself: every folder it names may include exists, on a lower floor.
foreach(folder IN LISTS folders)
  foreach(dep IN LISTS allowed_${folder})
    if(NOT DEFINED level_of_${dep})
      message(SEND_ERROR "${folder} may include ${dep}, which is not on the board")
      math(EXPR faults "${faults} + 1")
    elseif(NOT level_of_${dep} LESS level_of_${folder})
      message(SEND_ERROR "${folder} (floor ${level_of_${folder}}) may include ${dep} (floor ${level_of_${dep}}): not a lower floor")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

# include_target(SOURCE NAME ANGLE OUT): the top folder below ROOT of the file that
# `#include "NAME"` (ANGLE false) or `#include <NAME>` (ANGLE true) in SOURCE names;
# empty when that file is outside the tree, directly in its root, or a system header.
function(include_target source name angle out)
  get_filename_component(source_dir ${source} DIRECTORY)
  set(bases ${ROOT})
  if(NOT angle)
    list(PREPEND bases ${source_dir})
  endif()
  set(resolved)
  foreach(base IN LISTS bases)
    cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE candidate)
    if(EXISTS ${candidate} AND NOT IS_DIRECTORY ${candidate})
      set(resolved ${candidate})
      break()
    endif()
  endforeach()
  if(NOT resolved AND NOT angle)
    # Not in the tree: a path that starts from the including file's folder, else the root.
    if(name MATCHES "^\\.\\.?/")
      cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE resolved)
    else()
      cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY ${ROOT} NORMALIZE OUTPUT_VARIABLE resolved)
    endif()
  endif()
  set(${out} "" PARENT_SCOPE)
  if(resolved)
    file(RELATIVE_PATH relative ${ROOT} ${resolved})
    string(REGEX MATCH "^[^/]+/" top "${relative}")
    if(top AND NOT top STREQUAL "../")
      string(REGEX REPLACE "/$" "" top "${top}")
      set(${out} ${top} PARENT_SCOPE)
    endif()
  endif()
endfunction()

# The sources: each include of a folder on the board must be allowed.
set(include_pattern "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
set(checked 0)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${ROOT}/${folder})
    message(SEND_ERROR "${folder} is on the board but not in the tree")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c
                            ${ROOT}/${folder}/*.rc ${ROOT}/${folder}/*.in)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "${include_pattern}")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "${include_pattern}" unused "${line}")
      set(angle OFF)
      if(CMAKE_MATCH_1 STREQUAL "<")
        set(angle ON)
      endif()
      include_target(${source} "${CMAKE_MATCH_2}" ${angle} target)
      math(EXPR checked "${checked} + 1")
      if(NOT target OR target STREQUAL folder OR NOT DEFINED level_of_${target})
        continue()
      endif()
      list(FIND allowed_${folder} ${target} found)
      if(found EQUAL -1)
        file(RELATIVE_PATH where ${ROOT} ${source})
        message(SEND_ERROR "${where} (${folder}, floor ${level_of_${folder}}) includes ${target} (floor ${level_of_${target}}): ${line}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no include lines found below ${ROOT}: wrong tree?")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the floors of ${WHITEBOARD}")
endif()
message(STATUS "include graph: ${checked} include lines keep to the floors")
