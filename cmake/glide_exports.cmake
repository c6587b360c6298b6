# Writes the two module-definition files of glide2x.dll from the symbols of
# the board's object files (run with cmake -P):
#   EXPORT_DEF  the DLL's export table: every __stdcall entry point under the
#               name a Glide 2.x glide2x.dll exports ("_grGlideInit@0"), the
#               same without the leading underscore (what programs linked
#               against a MinGW-made import library ask for), and the host
#               extension's cdecl functions, undecorated ("GH_SetPresenter").
#   IMPORT_DEF  the import library the plug-in links with: the __stdcall
#               entry points resolved by the "_name@N" names only, so the
#               plug-in runs on any Glide 2.x glide2x.dll.
# Inputs: NM (the toolchain's nm), OBJECT_LIST (a file holding the
# ;-separated object files).
file(READ "${OBJECT_LIST}" OBJECTS)
execute_process(COMMAND ${NM} -g --defined-only ${OBJECTS}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on the board's objects")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(stdcall "")
set(host "")
foreach(line IN LISTS lines)
  # 32-bit C symbols carry a leading underscore; C++ symbols start "__Z".
  if(line MATCHES " T _([A-Za-z][A-Za-z0-9]*@[0-9]+)$")
    list(APPEND stdcall "${CMAKE_MATCH_1}")
  elseif(line MATCHES " T _(GH_[A-Za-z0-9_]+)$")
    list(APPEND host "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES stdcall)
list(REMOVE_DUPLICATES host)
list(SORT stdcall)
list(SORT host)
if(NOT stdcall)
  message(FATAL_ERROR "no __stdcall entry points among the board's objects")
endif()
set(exports "LIBRARY glide2x.dll\nEXPORTS\n")
set(imports "LIBRARY glide2x.dll\nEXPORTS\n")
foreach(name IN LISTS stdcall)
  string(APPEND exports "  _${name} = ${name}\n  ${name}\n")
  string(APPEND imports "  ${name} == _${name}\n")
endforeach()
foreach(name IN LISTS host)
  string(APPEND exports "  ${name}\n")
  string(APPEND imports "  ${name}\n")
endforeach()
# Rewrite only on change, so an unchanged list does not relink the plug-in.
foreach(pair "EXPORT_DEF;exports" "IMPORT_DEF;imports")
  list(GET pair 0 var)
  list(GET pair 1 text)
  set(old "")
  if(EXISTS "${${var}}")
    file(READ "${${var}}" old)
  endif()
  if(NOT old STREQUAL "${${text}}")
    file(WRITE "${${var}}" "${${text}}")
  endif()
endforeach()
