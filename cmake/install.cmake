# Install rules of the Linux build (GNUInstallDirs), in two components:
#   runtime    vishost and bxo-dump in bin/; the plug-in with the libraries it
#              loads and its model, image and shade files in the private
#              folder lib/vis_ondrel/; the desktop entry, icons, AppStream
#              metainfo, man pages, bash completion and the documents.
#   glide-dev  the Glide 2.x headers, libglide2x.so and a pkg-config file, for
#              other Glide programs (`cmake --install build --component glide-dev`).
# Every run-time path is relative ($ORIGIN), so the installed tree can move.
include(GNUInstallDirs)

set(BX_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/vis_ondrel)
set(BX_DESKTOP_ID example.brelvix.vis_ondrel)
set(BX_LINUX_DIR ${PROJECT_SOURCE_DIR}/packaging/linux)
set(BX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vis-ondrel)

# vishost finds its libraries and the plug-in through the private folder's
# path relative to bin/.
file(RELATIVE_PATH BX_PLUGINDIR_FROM_BIN /root/${CMAKE_INSTALL_BINDIR} /root/${BX_INSTALL_PLUGINDIR})
target_compile_definitions(vishost_core PRIVATE VISHOST_PLUGIN_DIR="${BX_PLUGINDIR_FROM_BIN}")
set_target_properties(vishost PROPERTIES INSTALL_RPATH "$ORIGIN/${BX_PLUGINDIR_FROM_BIN}")

# Bound at load time, as Debian's hardening asks of installed programs.
foreach(target vishost bxo-dump vis_ondrel glide2x win32)
  target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
endforeach()

install(TARGETS vishost bxo-dump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(TARGETS vis_ondrel glide2x win32 LIBRARY DESTINATION ${BX_INSTALL_PLUGINDIR} COMPONENT runtime)
get_directory_property(BX_MODEL_OUTPUTS DIRECTORY ${PROJECT_SOURCE_DIR}/tools/ondrel_models
                       DEFINITION BX_MODEL_OUTPUTS)
install(FILES ${BX_MODEL_OUTPUTS} DESTINATION ${BX_INSTALL_PLUGINDIR} COMPONENT runtime)
# The mark that tells the plug-in it is an installed copy, whose folder it
# never writes (not even when run by root): its settings go to ~/.config.
install(FILES ${BX_LINUX_DIR}/vis_ondrel.installed DESTINATION ${BX_INSTALL_PLUGINDIR} COMPONENT runtime)

# Desktop integration and documents.
install(FILES ${BX_LINUX_DIR}/${BX_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT runtime)
install(FILES ${BX_LINUX_DIR}/${BX_DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT runtime)
install(FILES ${BX_LINUX_DIR}/${BX_DESKTOP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${BX_DOC_DIR} COMPONENT runtime)

# Made at build time: the icon's PNG sizes (from the SVG), the man pages (from
# the programs' --help), the bash completion (from vishost's option table),
# the metainfo's screenshot (rendered by vishost), the compressed changelog.
set(BX_GENERATED_DIR ${CMAKE_BINARY_DIR}/share)
set(BX_COMPLETION ${BX_GENERATED_DIR}/bash-completion/vishost)
add_custom_command(OUTPUT ${BX_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BX_GENERATED_DIR}/bash-completion
  COMMAND vishost-completion ${BX_COMPLETION}
  DEPENDS vishost-completion VERBATIM
  COMMENT "Writing vishost's bash completion from its option table")
install(FILES ${BX_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT runtime)
set(BX_ICON_SIZES 16 24 32 48 64 128 256)
find_program(BX_RSVG_CONVERT rsvg-convert)
find_program(BX_HELP2MAN help2man)
find_program(BX_GZIP gzip)
# The picture the AppStream metainfo shows (published at the URL it names,
# not installed): a still of the demo song, whatever the builder's settings.
set(BX_SCREENSHOT ${BX_GENERATED_DIR}/screenshots/vis_ondrel.png)
add_custom_command(OUTPUT ${BX_SCREENSHOT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BX_GENERATED_DIR}/screenshots
  COMMAND vishost --quiet --settings /dev/null --still 300:${BX_SCREENSHOT}
  DEPENDS vishost vis_ondrel glide2x win32 ondrel_models VERBATIM
  COMMENT "Rendering the metainfo's screenshot")
set(BX_GENERATED_FILES ${BX_COMPLETION} ${BX_SCREENSHOT})
if(BX_RSVG_CONVERT)
  foreach(size ${BX_ICON_SIZES})
    set(png ${BX_GENERATED_DIR}/icons/${size}/${BX_DESKTOP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${BX_GENERATED_DIR}/icons/${size}
      COMMAND ${BX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${BX_LINUX_DIR}/${BX_DESKTOP_ID}.svg
      DEPENDS ${BX_LINUX_DIR}/${BX_DESKTOP_ID}.svg VERBATIM)
    list(APPEND BX_GENERATED_FILES ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT runtime)
  endforeach()
else()
  message(WARNING "rsvg-convert not found (librsvg2-bin): the icon is installed as SVG only")
endif()
if(BX_HELP2MAN AND BX_GZIP)
  # program|one-line description: the program (a target) and the NAME line of its page
  set(BX_MAN_PAGES "vishost|play a song into a Winamp visualisation plug-in and show or record its pictures"
                   "bxo-dump|list and check Brelvix model files")
  foreach(page ${BX_MAN_PAGES})
    string(REPLACE "|" ";" page ${page})
    list(GET page 0 program)
    list(GET page 1 summary)
    set(man ${BX_GENERATED_DIR}/man/${program}.1)
    set(include_file ${BX_LINUX_DIR}/${program}.h2m)
    set(include_args)
    set(include_depends)
    if(EXISTS ${include_file})
      set(include_args --include=${include_file})
      set(include_depends ${include_file})
    endif()
    add_custom_command(OUTPUT ${man}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${BX_GENERATED_DIR}/man
      COMMAND ${BX_HELP2MAN} --no-info --section=1 --source=vis_ondrel --name=${summary} ${include_args}
              --output=${man} $<TARGET_FILE:${program}>
      COMMAND ${BX_GZIP} -9nf ${man}
      DEPENDS ${program} ${include_depends} VERBATIM
      COMMENT "Writing the man page ${program}.1 from ${program} --help")
    list(APPEND BX_GENERATED_FILES ${man}.gz)
    install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
  endforeach()
else()
  message(WARNING "help2man or gzip not found: no man pages are made")
endif()
if(BX_GZIP)
  set(changelog ${BX_GENERATED_DIR}/doc/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BX_GENERATED_DIR}/doc
    COMMAND ${BX_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
  list(APPEND BX_GENERATED_FILES ${changelog})
  install(FILES ${changelog} DESTINATION ${BX_DOC_DIR} COMPONENT runtime)
endif()
add_custom_target(install_files ALL DEPENDS ${BX_GENERATED_FILES})

# For other Glide programs: the headers, the library and a pkg-config file.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/glide/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/glide2x
        COMPONENT glide-dev FILES_MATCHING PATTERN "*.h")
install(TARGETS glide2x LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT glide-dev)
file(RELATIVE_PATH BX_PC_PREFIX_FROM_PCDIR /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(${BX_LINUX_DIR}/glide2x.pc.in ${BX_GENERATED_DIR}/glide2x.pc @ONLY)
install(FILES ${BX_GENERATED_DIR}/glide2x.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT glide-dev)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
