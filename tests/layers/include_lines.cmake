# SPDX-License-Identifier: GPL-3.0-or-later
# Reads every include line of the layered libraries' sources and headers. The compiler
# refuses an upward include only in what it compiles for the library; this reading also
# covers headers that only a higher library includes, and the two spellings that would
# slip past the include path: a path with "..", and one relative to the including file's
# folder (a character/ file naming "engine/Figure.h").

# vellori_include_problems(<out problems> <out graph> <source root>) reads the layers'
# graph from the caller: libraries, and for each its folder_<library>, the files_<library>
# it builds and exports (from the source root) and the libraries it sees_<library>.
# <graph> receives one line per library: its folder and the folders it includes.
function(vellori_include_problems out_problems out_graph source)
  foreach(library IN LISTS libraries)
    set(owner_of_${folder_${library}} ${library})
  endforeach()

  set(problems)
  set(graph)
  foreach(library IN LISTS libraries)
    set(folder ${folder_${library}})
    set(reached)
    foreach(file IN LISTS files_${library})
      file(STRINGS ${source}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
        if(path MATCHES "^/" OR path MATCHES "(^|/)\\.\\.(/|$)")
          list(APPEND problems "${file} includes \"${path}\": name headers from the source root")
          continue()
        endif()
        if(NOT path MATCHES "/")
          continue()  # its own folder's, or one the build generates
        endif()
        if(EXISTS ${source}/${folder}/${path})
          list(APPEND problems "${file} includes \"${path}\" from its own folder: name it \
from the source root, as \"${folder}/${path}\"")
          continue()
        endif()
        cmake_path(GET path PARENT_PATH included)
        set(owner ${owner_of_${included}})
        if(owner STREQUAL library)
          continue()
        endif()
        if(NOT owner)
          list(APPEND problems "${file} includes \"${path}\", which is no library's header")
        elseif(NOT owner IN_LIST sees_${library})
          list(APPEND problems "${file} includes \"${path}\": ${library} does not link ${owner}")
        endif()
        list(APPEND reached ${included})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES reached)
    list(SORT reached)
    list(JOIN reached ", " reached)
    if(NOT reached)
      set(reached "(nothing of the project)")
    endif()
    list(APPEND graph "${folder} -> ${reached}")
  endforeach()
  set(${out_problems} "${problems}" PARENT_SCOPE)
  set(${out_graph} "${graph}" PARENT_SCOPE)
endfunction()
