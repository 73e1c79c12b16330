# SPDX-License-Identifier: GPL-3.0-or-later
# Includes run one way, down the layers, and the build holds them to it.
#
# Each library exports a folder of its own under the build tree that holds only its own
# headers, each a link to the source at its path from the source root, so that
# `#include "character/speech/SpeechPresenter.h"` reads the same everywhere but finds the
# header only where its library is linked. Links keep the compiler's view of a header the
# real file's (#pragma once, line numbers, edits in place). Where a library reaches for a
# header of one it does not link, it finds a stub whose #error says so. When configuring
# ends, what each library links is checked against the order vellori_layers() declares.
include(${CMAKE_CURRENT_LIST_DIR}/LayerOrder.cmake)

set(VELLORI_LAYER_FOLDER ${CMAKE_BINARY_DIR}/layers)

# The layers, lowest first: each argument is one layer naming its libraries.
function(vellori_layers)
  set_property(GLOBAL PROPERTY VELLORI_LAYERS "${ARGN}")
endfunction()

# Makes <library> export the headers of <folder> (from the source root, or absolute) and
# nothing else, and gives it its place among the layered libraries.
function(vellori_export_headers library folder)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_SOURCE_DIR} NORMALIZE)
  cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
  string(REGEX REPLACE "/$" "" folder "${folder}")
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)

  set(exported ${VELLORI_LAYER_FOLDER}/include/${library})
  _vellori_keep_only(${exported} "${headers}")
  foreach(header IN LISTS headers)
    set(link ${exported}/${header})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} points_to)
      if(points_to STREQUAL "${CMAKE_SOURCE_DIR}/${header}")
        continue()
      endif()
      file(REMOVE ${link})
    endif()
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${link} SYMBOLIC)
  endforeach()

  target_include_directories(${library} PUBLIC ${exported})
  set_target_properties(${library} PROPERTIES VELLORI_FOLDER "${folder}" VELLORI_HEADERS "${headers}")
  set_property(GLOBAL APPEND PROPERTY VELLORI_LAYERED_LIBRARIES ${library})
endfunction()

# Removes every file under <folder> whose path in it is not one of <kept>.
function(_vellori_keep_only folder kept)
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  foreach(path IN LISTS present)
    if(NOT path IN_LIST kept)
      file(REMOVE ${folder}/${path})
    endif()
  endforeach()
endfunction()

# The libraries <library> links directly, and those whose headers it sees through them.
function(_vellori_linked out library layered)
  get_target_property(links ${library} LINK_LIBRARIES)
  set(direct)
  foreach(link IN LISTS links)
    if(link IN_LIST layered)
      list(APPEND direct ${link})
    endif()
  endforeach()
  # A public link passes its headers on; a private one ($<LINK_ONLY:...>) passes only the link.
  set(seen ${direct})
  set(queue ${direct})
  while(queue)
    list(POP_FRONT queue next)
    get_target_property(passed ${next} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS passed)
      if(link IN_LIST layered AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out}_direct "${direct}" PARENT_SCOPE)
  set(${out}_seen "${seen}" PARENT_SCOPE)
endfunction()

function(_vellori_enforce_layers)
  get_property(layers GLOBAL PROPERTY VELLORI_LAYERS)
  get_property(libraries GLOBAL PROPERTY VELLORI_LAYERED_LIBRARIES)

  set(links)
  foreach(library IN LISTS libraries)
    _vellori_linked(linked ${library} "${libraries}")
    set(seen_${library} ${linked_seen})
    foreach(link IN LISTS linked_direct)
      list(APPEND links "${library}>${link}")
    endforeach()
  endforeach()
  vellori_layer_problems(problems LAYERS ${layers} LIBRARIES ${libraries} LINKS ${links})
  if(problems)
    list(JOIN problems "\n  " sentences)
    message(FATAL_ERROR "The libraries' links do not run down the layers (vellori_layers() in "
      "CMakeLists.txt; each library includes only the headers of what it links):\n  ${sentences}")
  endif()

  # Every header a library may not include answers with the reason.
  foreach(library IN LISTS libraries)
    set(refused_folder ${VELLORI_LAYER_FOLDER}/refused/${library})
    set(stubs)
    foreach(other IN LISTS libraries)
      if(other STREQUAL library OR other IN_LIST seen_${library})
        continue()
      endif()
      get_target_property(headers ${other} VELLORI_HEADERS)
      foreach(header IN LISTS headers)
        list(APPEND stubs ${header})
        file(CONFIGURE OUTPUT ${refused_folder}/${header} CONTENT
          "#error \"${library} may not include ${header}: it belongs to ${other}, which \
${library} does not link (a library links and includes only libraries on the layers below \
it: vellori_layers() in CMakeLists.txt)\"\n")
      endforeach()
    endforeach()
    _vellori_keep_only(${refused_folder} "${stubs}")
    target_include_directories(${library} AFTER PRIVATE ${refused_folder})
    # What the tests read: each library's folder, its files, what it sees, its include path.
    get_target_property(folder ${library} VELLORI_FOLDER)
    get_target_property(sources ${library} SOURCES)
    get_target_property(headers ${library} VELLORI_HEADERS)
    set(files ${headers})
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${source} NORMALIZE in_source)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${source} NORMALIZE generated)
      if(source MATCHES "\\.cpp$" AND in_source AND NOT generated)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
        list(APPEND files ${source})
      endif()
    endforeach()
    string(APPEND graph "set(folder_${library} \"${folder}\")\n"
      "set(files_${library} \"${files}\")\nset(sees_${library} \"${seen_${library}}\")\n")
    file(GENERATE OUTPUT ${VELLORI_LAYER_FOLDER}/include-path/${library}
      CONTENT "$<JOIN:$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>,\n>\n")
  endforeach()
  file(CONFIGURE OUTPUT ${VELLORI_LAYER_FOLDER}/graph.cmake CONTENT
    "set(layers \"${layers}\")\nset(libraries \"${libraries}\")\n${graph}")
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _vellori_enforce_layers)
