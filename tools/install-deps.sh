#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the demo, the fuzz
# smoke runs and the Linux package (help2man, lintian, the validators) need.
# Safe to run again; needs root (or sudo).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# The Windows build runs its tests under 32-bit Wine (wine32 is an i386 package).
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config git \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang libclang-rt-dev \
  libsdl2-dev libsndfile1-dev libfftw3-dev libpng-dev libpulse-dev pulseaudio pulseaudio-utils \
  netpbm imagemagick ffmpeg xvfb xauth x11-utils valgrind binutils python3 \
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev \
  wine wine32:i386 nsis \
  dpkg-dev file lintian desktop-file-utils appstream help2man librsvg2-bin \
  emscripten chromium nodejs \
  >/dev/null
# npm for the web tests' packages (tools/web.sh): Debian's, unless a Node.js
# that brings its own is installed.
if ! command -v npm >/dev/null; then
  $SUDO apt-get install -y -qq --no-install-recommends npm >/dev/null
fi
