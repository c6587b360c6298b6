#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the demo and the fuzz
# smoke runs need. Safe to run again; needs root (or sudo).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config git \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang libclang-rt-dev \
  libsdl2-dev libsndfile1-dev libfftw3-dev libpng-dev libpulse-dev pulseaudio pulseaudio-utils \
  netpbm imagemagick ffmpeg xvfb xauth valgrind binutils \
  >/dev/null
