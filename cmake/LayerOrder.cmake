# SPDX-License-Identifier: GPL-3.0-or-later
# The order of the libraries' layers, as plain data: what is wrong with a set of links,
# given the layers they must run down. Needs no project, so its test runs as a script.

# vellori_layer_problems(<out> LAYERS <layer>... LIBRARIES <library>... LINKS <from>><to>...)
# Each layer is one argument naming its libraries, separated by spaces, lowest first.
# A library may link only libraries of a lower layer, so libraries of one layer stay
# independent and links cannot form a circle. <out> receives one sentence per problem.
function(vellori_layer_problems out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LAYERS;LIBRARIES;LINKS")
  set(problems)

  set(level 0)
  foreach(layer IN LISTS arg_LAYERS)
    separate_arguments(names UNIX_COMMAND "${layer}")
    foreach(name IN LISTS names)
      if(DEFINED _layer_of_${name})
        list(APPEND problems "${name} is named on two layers")
        continue()
      endif()
      if(NOT name IN_LIST arg_LIBRARIES)
        list(APPEND problems "the layers name ${name}, which is no library of this project")
      endif()
      set(_layer_of_${name} ${level})
    endforeach()
    math(EXPR level "${level} + 1")
  endforeach()

  foreach(library IN LISTS arg_LIBRARIES)
    if(NOT DEFINED _layer_of_${library})
      list(APPEND problems "${library} has no layer: name it in vellori_layers(), on a layer above \
every library it links and below every library that links it")
    endif()
  endforeach()

  foreach(link IN LISTS arg_LINKS)
    string(REPLACE ">" ";" ends "${link}")
    list(GET ends 0 from)
    list(GET ends 1 to)
    list(APPEND _links_of_${from} ${to})
  endforeach()

  foreach(link IN LISTS arg_LINKS)
    string(REPLACE ">" ";" ends "${link}")
    list(GET ends 0 from)
    list(GET ends 1 to)
    if(NOT DEFINED _layer_of_${from} OR NOT DEFINED _layer_of_${to})
      continue()
    endif()
    if(_layer_of_${to} LESS _layer_of_${from})
      continue()
    endif()
    _vellori_link_path(back ${to} ${from})
    if(back)
      list(JOIN back " -> " circle)
      list(APPEND problems "${from} links ${to}, and the links run in a circle: ${from} -> ${to} -> ${circle}")
    elseif(_layer_of_${to} EQUAL _layer_of_${from})
      list(APPEND problems "${from} links ${to}, which is on the same layer: libraries of one \
layer stay independent of each other")
    else()
      list(APPEND problems "${from} links ${to}, which is on a higher layer: a library links \
(and includes) only libraries on the layers below it")
    endif()
  endforeach()

  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# The libraries on a shortest chain of links from <from> to <to>, <from> left out; empty when
# there is none. Reads the caller's _links_of_<library> lists.
function(_vellori_link_path out from to)
  set(queue ${from})
  set(seen ${from})
  while(queue)
    list(POP_FRONT queue library)
    if(library STREQUAL to)
      set(path)
      while(NOT library STREQUAL from)
        list(PREPEND path ${library})
        set(library ${_reached_from_${library}})
      endwhile()
      set(${out} "${path}" PARENT_SCOPE)
      return()
    endif()
    foreach(next IN LISTS _links_of_${library})
      if(NOT next IN_LIST seen)
        list(APPEND seen ${next})
        list(APPEND queue ${next})
        set(_reached_from_${next} ${library})
      endif()
    endforeach()
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()
