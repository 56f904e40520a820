# Compiler flags and the per-subsystem library convention.

set(VELMARIS_ROOT ${CMAKE_SOURCE_DIR})

# vm_floor_folders(OUT_VAR): the folders of architecture/whiteboard.json, lowest floor first.
include(${CMAKE_CURRENT_LIST_DIR}/whiteboard.cmake)
function(vm_floor_folders out_var)
  set(board_file ${VELMARIS_ROOT}/architecture/whiteboard.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${board_file})
  vm_read_whiteboard(${board_file})
  set(${out_var} ${VM_FLOOR_FOLDERS} PARENT_SCOPE)
endfunction()

# Warnings, shadowed names among them, are errors in the project's own code, so none
# can land; third-party headers (stb, GoogleTest, Google Benchmark) come in as system
# headers, which do not warn. VELMARIS_WERROR=OFF is for trying a new compiler, never for CI.
option(VELMARIS_WERROR "Treat warnings in the project's own code as errors" ON)
add_compile_options(-Wall -Wextra -Wshadow)
if(VELMARIS_WERROR)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
endif()
if(WIN32)
  # Single precision must mean single precision: no x87 80-bit intermediates.
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 DIRECT3D_VERSION=0x0800)
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(VELMARIS_FUZZ)
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(VELMARIS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# vm_split_sources(SOURCES CORE_VAR WIN_VAR): the win_*.cpp files of SOURCES into
# WIN_VAR, the rest into CORE_VAR. The tests' folders follow the same split.
function(vm_split_sources sources core_var win_var)
  set(core)
  set(win)
  foreach(src IN LISTS sources)
    get_filename_component(base ${src} NAME)
    if(base MATCHES "^win_")
      list(APPEND win ${src})
    else()
      list(APPEND core ${src})
    endif()
  endforeach()
  set(${core_var} ${core} PARENT_SCOPE)
  set(${win_var} ${win} PARENT_SCOPE)
endfunction()

# vm_subsystem(NAME [WIN_LIBS libs...])
#
# Every subsystem folder holds two kinds of source:
#   *.cpp      platform-free, compiled for Linux and Windows -> library vm_<NAME>_core
#   win_*.cpp  needs Windows, Direct3D 8 or DirectSound     -> library vm_<NAME>_win (Windows only)
# Each library links those of the folders the subsystem may include by
# architecture/whiteboard.json, so the board is the one list of what builds on what;
# the folder's CMakeLists.txt names only the system libraries (WIN_LIBS).
function(vm_subsystem name)
  cmake_parse_arguments(ARG "" "" "WIN_LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vm_subsystem(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}; "
                        "what it builds on is its may_include in architecture/whiteboard.json")
  endif()
  vm_read_whiteboard(${VELMARIS_ROOT}/architecture/whiteboard.json)
  if(NOT DEFINED VM_FLOOR_OF_${name})
    message(FATAL_ERROR "vm_subsystem(${name}): ${name} is not on architecture/whiteboard.json")
  endif()
  # Folders without a library (the resource script's) add nothing to link. The build
  # adds the folders lowest floor first, so every library named here already exists.
  set(deps)
  foreach(dep IN LISTS VM_MAY_INCLUDE_${name})
    if(TARGET vm_${dep}_core)
      list(APPEND deps ${dep})
    elseif(EXISTS ${VELMARIS_ROOT}/${dep}/CMakeLists.txt)
      message(FATAL_ERROR "vm_subsystem(${name}): ${dep} is not built yet")
    endif()
  endforeach()

  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  vm_split_sources("${all_sources}" core_sources win_sources)

  set(core vm_${name}_core)
  if(core_sources)
    add_library(${core} STATIC ${core_sources})
  else()
    add_library(${core} INTERFACE)
  endif()
  get_target_property(core_type ${core} TYPE)
  if(core_type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  target_include_directories(${core} ${scope} ${VELMARIS_ROOT})
  foreach(dep IN LISTS deps)
    target_link_libraries(${core} ${scope} vm_${dep}_core)
  endforeach()

  if(WIN32)
    set(win vm_${name}_win)
    if(win_sources)
      add_library(${win} STATIC ${win_sources})
      set(wscope PUBLIC)
    else()
      add_library(${win} INTERFACE)
      set(wscope INTERFACE)
    endif()
    target_link_libraries(${win} ${wscope} ${core})
    foreach(dep IN LISTS deps)
      target_link_libraries(${win} ${wscope} vm_${dep}_win)
    endforeach()
    if(ARG_WIN_LIBS)
      target_link_libraries(${win} ${wscope} ${ARG_WIN_LIBS})
    endif()
  endif()
endfunction()

if(WIN32)
  # The resource script is written in code page 1252 (Italian texts).
  set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 1252")
endif()
