# SPDX-License-Identifier: GPL-3.0-or-later
# With each library's own include path, every header of a library on its layer or above
# is refused by the compiler, with a message naming the rule: a time/ header that includes
# a windows/ header does not build.
# Run as: cmake -DCOMPILER=<c++> -DSOURCE=<source root> -DLAYERS=<build>/layers
#               -DWORK=<scratch folder> -P refused_includes_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${LAYERS}/graph.cmake)

set(level 0)
foreach(layer IN LISTS layers)
  separate_arguments(names UNIX_COMMAND "${layer}")
  foreach(name IN LISTS names)
    set(level_of_${name} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

file(MAKE_DIRECTORY ${WORK})
foreach(library IN LISTS libraries)
  # The headers it must not reach, read from the source tree rather than the build's stubs.
  set(upward)
  foreach(other IN LISTS libraries)
    if(NOT other STREQUAL library AND NOT level_of_${other} LESS level_of_${library})
      file(GLOB headers RELATIVE ${SOURCE} ${SOURCE}/${folder_${other}}/*.h)
      list(APPEND upward ${headers})
    endif()
  endforeach()
  if(NOT upward)
    continue()
  endif()

  set(probe ${WORK}/${library}.cpp)
  list(TRANSFORM upward PREPEND "#include \"" OUTPUT_VARIABLE lines)
  list(TRANSFORM lines APPEND "\"")
  list(JOIN lines "\n" text)
  file(WRITE ${probe} "${text}\n")

  file(STRINGS ${LAYERS}/include-path/${library} folders)
  list(TRANSFORM folders PREPEND "-I")
  execute_process(COMMAND ${COMPILER} -std=c++20 -E ${folders} ${probe} -o ${WORK}/${library}.i
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(result EQUAL 0)
    message(SEND_ERROR "${library} builds with every header above it:\n${probe}")
    continue()
  endif()
  foreach(header IN LISTS upward)
    string(FIND "${errors}" "error: #error \"${library} may not include ${header}: it belongs to" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${library} reaches ${header} without the refusal; the compiler said:\n${errors}")
      break()
    endif()
  endforeach()
endforeach()
