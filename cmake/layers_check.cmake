# Checks that the tree's layers depend one way only (cmake -P, run by the test
# suite):
#
# - the top of the house, bottom first: platform, engine, shell, host. No file
#   includes a header that only a folder above its own has;
# - the engine's libraries (the layers engine/CMakeLists.txt lists, bottom
#   first): no library links one that is not below it (so they can never link
#   in a ring), no file includes a header built into a library above its own,
#   and no library's objects refer to a symbol that only one above defines
#   (when the archives are built and nm is at hand).
#
# -DSOURCE_DIR=<the tree> -DLAYERS=<build>/engine_layers.cmake (written by
# engine/CMakeLists.txt). Fails with one line per wrong dependency.
cmake_minimum_required(VERSION 3.20)
include(${LAYERS})
set(problems "")

# Every #include of a file, quoted or angled, as a list of names.
function(included_names file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Notes what `layer` takes from the library `owner` when that is above it.
macro(note_if_above layer owner what)
  if(rank_of_bx_${owner} GREATER rank_of_bx_${layer})
    string(APPEND problems "${what} of bx_${owner}, above it\n")
  endif()
endmacro()

# ---- The engine's libraries.
list(LENGTH BX_ENGINE_LAYERS layer_count)
set(rank 0)
foreach(layer IN LISTS BX_ENGINE_LAYERS)
  set(rank_of_bx_${layer} ${rank})
  foreach(f IN LISTS BX_${layer}_FILES)
    set(layer_of_${f} ${layer})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
foreach(layer IN LISTS BX_ENGINE_LAYERS)
  foreach(lib IN LISTS BX_${layer}_LINKS)
    if(DEFINED rank_of_${lib} AND NOT rank_of_${lib} LESS rank_of_bx_${layer})
      string(APPEND problems "bx_${layer} links ${lib}, which is not below it\n")
    endif()
  endforeach()
  foreach(f IN LISTS BX_${layer}_FILES)
    included_names(${SOURCE_DIR}/engine/${f} names)
    foreach(name IN LISTS names)
      if(DEFINED layer_of_${name})
        note_if_above(${layer} ${layer_of_${name}} "engine/${f} (bx_${layer}) includes ${name}")
      endif()
    endforeach()
  endforeach()
endforeach()

# What the archives define and use. Weak definitions (inline functions and
# templates, emitted wherever they are used) belong to no library.
set(symbol_check OFF)
if(BX_NM AND EXISTS "${BX_NM}")
  set(symbol_check ON)
  foreach(layer IN LISTS BX_ENGINE_LAYERS)
    if(NOT EXISTS "${BX_${layer}_ARCHIVE}")
      set(symbol_check OFF)
    endif()
  endforeach()
endif()
if(symbol_check)
  foreach(layer IN LISTS BX_ENGINE_LAYERS)
    execute_process(COMMAND ${BX_NM} -g --defined-only ${BX_${layer}_ARCHIVE} OUTPUT_VARIABLE out ERROR_QUIET)
    string(REGEX MATCHALL "[0-9a-fA-F]+ [TDBR] [^\n]+" defined "${out}")
    foreach(entry IN LISTS defined)
      string(REGEX REPLACE "^[0-9a-fA-F]+ [TDBR] " "" symbol "${entry}")
      set(defined_by_${symbol} ${layer})
    endforeach()
  endforeach()
  foreach(layer IN LISTS BX_ENGINE_LAYERS)
    execute_process(COMMAND ${BX_NM} -g --undefined-only ${BX_${layer}_ARCHIVE} OUTPUT_VARIABLE out ERROR_QUIET)
    string(REGEX MATCHALL " U [^\n]+" used "${out}")
    list(REMOVE_DUPLICATES used)
    foreach(entry IN LISTS used)
      string(SUBSTRING "${entry}" 3 -1 symbol)
      if(DEFINED defined_by_${symbol})
        note_if_above(${layer} ${defined_by_${symbol}} "bx_${layer} uses ${symbol}")
      endif()
    endforeach()
  endforeach()
endif()

# ---- The top of the house. A name resolves beside the including file first,
# then to any file whose path ends in it; it runs up only when every file it
# can name lies in a folder above the includer's.
set(tops platform engine shell host)
set(rank 0)
foreach(top IN LISTS tops)
  file(GLOB_RECURSE files_${top} RELATIVE ${SOURCE_DIR}/${top} ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.c
       ${SOURCE_DIR}/${top}/*.cpp)
  foreach(f IN LISTS files_${top})
    # Register every tail of the path: a/b/c.h as c.h, b/c.h and a/b/c.h.
    set(tail ${f})
    while(TRUE)
      list(APPEND ranks_of_${tail} ${rank})
      if(NOT tail MATCHES "/")
        break()
      endif()
      string(REGEX REPLACE "^[^/]*/" "" tail "${tail}")
    endwhile()
  endforeach()
  set(rank_of_${top} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()
foreach(top IN LISTS tops)
  foreach(f IN LISTS files_${top})
    get_filename_component(dir ${SOURCE_DIR}/${top}/${f} DIRECTORY)
    included_names(${SOURCE_DIR}/${top}/${f} names)
    foreach(name IN LISTS names)
      if(EXISTS ${dir}/${name} OR NOT DEFINED ranks_of_${name})
        continue()
      endif()
      list(SORT ranks_of_${name} COMPARE NATURAL)
      list(GET ranks_of_${name} 0 lowest)
      if(lowest GREATER rank_of_${top})
        list(GET tops ${lowest} where)
        string(APPEND problems "${top}/${f} includes ${name}, which is in ${where}/, above ${top}/\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Dependencies that run up a layer:\n${problems}")
endif()
list(JOIN tops ", " top_list)
list(JOIN BX_ENGINE_LAYERS ", bx_" layer_list)
message(STATUS "One way up: ${top_list}; the engine's libraries bx_${layer_list}")
