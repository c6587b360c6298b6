# The Debian package (CPack's DEB generator): `cmake --build build --target
# package` writes build/vis-ondrel_<version>_<arch>.deb from the runtime
# component of the install rules (cmake/install.cmake), installed under /usr.
# Its dependencies come from the shared libraries (dpkg-shlibdeps, from
# dpkg-dev); the Glide headers stay out of it (component glide-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vis-ondrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Brelvix team")
set(CPACK_PACKAGE_CONTACT "The Brelvix team <team@brelvix.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_COMPONENTS_ALL runtime)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};runtime;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://brelvix.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private libraries of /usr/lib/vis_ondrel satisfy each other.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Winamp-style music visualisation on a software Voodoo board")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vis_ondrel bends a 3D model by the audio spectrum and turns it in front of a
textured background while a spectrum spiral is drawn over the picture. It is
a Winamp visualisation plug-in on its own 3D engine, Brelvix, drawn by a
software Voodoo Graphics board behind the Glide 2.x interface.
.
vishost plays songs (WAV, FLAC, Ogg, MP3; AAC and more through ffmpeg) or
what the desktop plays (PulseAudio or PipeWire) into the plug-in, in a window
or offline into videos, PNG frames and stills.")
include(CPack)
