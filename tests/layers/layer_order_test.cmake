# SPDX-License-Identifier: GPL-3.0-or-later
# The layer order refuses every link that does not run down, and says which and why.
# Run as: cmake -P layer_order_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/LayerOrder.cmake)

# expect(<case> <expected problem, or "" for none> <vellori_layer_problems arguments>...)
function(expect name expected)
  vellori_layer_problems(problems ${ARGN})
  list(LENGTH problems count)
  if(expected STREQUAL "")
    set(ok FALSE)
    if(count EQUAL 0)
      set(ok TRUE)
    endif()
  else()
    set(ok FALSE)
    if(count EQUAL 1 AND problems STREQUAL expected)
      set(ok TRUE)
    endif()
  endif()
  if(NOT ok)
    message(SEND_ERROR "${name}: expected [${expected}], got [${problems}]")
  endif()
endfunction()

expect("links down, to any lower layer" ""
  LAYERS "base time" "state character" "engine" "windows"
  LIBRARIES base time state character engine windows
  LINKS state>time character>base engine>character engine>base windows>engine windows>state windows>time)

expect("a link upward" "time links windows, which is on a higher layer: a library links (and includes) only libraries on the layers below it"
  LAYERS "base" "time" "windows"
  LIBRARIES base time windows
  LINKS time>base time>windows)

expect("a link across one layer" "state links character, which is on the same layer: libraries of one layer stay independent of each other"
  LAYERS "base" "state character"
  LIBRARIES base state character
  LINKS state>base state>character)

expect("two libraries linking each other" "speech links engine, and the links run in a circle: speech -> engine -> speech"
  LAYERS "speech" "engine"
  LIBRARIES speech engine
  LINKS engine>speech speech>engine)

expect("a longer circle is named whole" "base links windows, and the links run in a circle: base -> windows -> engine -> base"
  LAYERS "base" "engine" "windows"
  LIBRARIES base engine windows
  LINKS engine>base windows>engine base>windows)

expect("a library left off the layers" "audio has no layer: name it in vellori_layers(), on a layer above every library it links and below every library that links it"
  LAYERS "base" "speech"
  LIBRARIES base audio speech
  LINKS speech>audio audio>base)

expect("a layer naming what does not exist" "the layers name windwos, which is no library of this project"
  LAYERS "base" "windwos windows"
  LIBRARIES base windows
  LINKS windows>base)

expect("a library on two layers" "base is named on two layers"
  LAYERS "base" "time base"
  LIBRARIES base time
  LINKS time>base)
