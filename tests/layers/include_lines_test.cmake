# SPDX-License-Identifier: GPL-3.0-or-later
# Every include line of the libraries runs down the layers; on a small tree of bad
# includes the reading names each one. Prints the include graph.
# Run as: cmake -DSOURCE=<source root> -DLAYERS=<build>/layers -P include_lines_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/include_lines.cmake)

function(check_fixture)
  set(libraries time character engine windows)
  set(folder_time time)
  set(folder_character character)
  set(folder_engine character/engine)
  set(folder_windows windows)
  set(sees_engine character)
  set(sees_windows engine character time)
  foreach(library IN LISTS libraries)
    file(GLOB files_${library} RELATIVE ${CMAKE_CURRENT_LIST_DIR}/fixture
         ${CMAKE_CURRENT_LIST_DIR}/fixture/${folder_${library}}/*.*)
  endforeach()
  vellori_include_problems(problems graph ${CMAKE_CURRENT_LIST_DIR}/fixture)
  set(expected
    "time/Back.cpp includes \"../windows/Window.h\": name headers from the source root"
    "time/Upward.h includes \"windows/Window.h\": time does not link windows"
    "character/Relative.cpp includes \"engine/Figure.h\" from its own folder: name it from the source root, as \"character/engine/Figure.h\"")
  if(NOT problems STREQUAL expected)
    list(JOIN problems "\n  " problems)
    message(SEND_ERROR "The bad includes of the fixture were read as:\n  ${problems}")
  endif()
  set(expected_graph
    "time -> windows"
    "character -> (nothing of the project)"
    "character/engine -> character"
    "windows -> character/engine, time")
  if(NOT graph STREQUAL expected_graph)
    list(JOIN graph "\n  " graph)
    message(SEND_ERROR "The fixture's include graph was read as:\n  ${graph}")
  endif()
endfunction()
check_fixture()

include(${LAYERS}/graph.cmake)
vellori_include_problems(problems graph ${SOURCE})
list(JOIN graph "\n  " graph)
message(STATUS "Each library's folder and the folders it includes:\n  ${graph}")
if(problems)
  list(JOIN problems "\n  " problems)
  message(SEND_ERROR "Includes that do not run down the layers:\n  ${problems}")
endif()
