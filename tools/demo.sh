#!/usr/bin/env bash
# The demo: builds everything and runs the plug-in in vishost on the built-in
# demo song. Set-up: tools/install-deps.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" -j "$(nproc)"
"$ROOT/build/bin/vishost" --headless --frames 300
