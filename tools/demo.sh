#!/usr/bin/env bash
# The demo: builds everything, renders ten seconds of the plug-in on the
# built-in demo song into out/ (a video with the song's sound, or a Y4M stream
# when ffmpeg is missing, and one PNG still), then plays the song in a window
# when a display is present (F11 or Alt+Enter: full screen; Escape: stop).
# Set-up: tools/install-deps.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/out"
BUILD="${DEMO_BUILD_DIR:-$ROOT/build}"
SECONDS_SHOWN="${DEMO_SECONDS:-10}"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
VISHOST="$BUILD/bin/vishost"

mkdir -p "$OUT"
if command -v ffmpeg >/dev/null; then
  VIDEO="$OUT/ondrel-demo.mp4"
else
  echo "ffmpeg is not installed: writing a Y4M stream instead of a video"
  VIDEO="$OUT/ondrel-demo.y4m"
fi
STILL="$OUT/ondrel-still.png"
# The still is taken 40 % into the run (frame 240 of the ten-second demo).
STILL_FRAME=$(( SECONDS_SHOWN * 60 * 2 / 5 ))
rm -f "$STILL"
echo "Rendering ${SECONDS_SHOWN} s of the demo song at 60 frames per second..."
"$VISHOST" --verbose --headless --duration "$SECONDS_SHOWN" --fps 60 --output "$VIDEO" --still "$STILL_FRAME:$STILL" \
  >"$OUT/vishost-report.txt"
echo "Wrote $VIDEO"
echo "Wrote $STILL"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Playing the demo song in a window (Escape or closing the window stops it)..."
  "$VISHOST" --window --duration "$SECONDS_SHOWN"
else
  echo "No display (DISPLAY / WAYLAND_DISPLAY unset): skipping the window."
fi
