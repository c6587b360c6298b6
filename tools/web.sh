#!/usr/bin/env bash
# web.sh: the plug-in in the browser, built with Debian's Emscripten.
#   bash tools/web.sh build         both WebAssembly modules (with threads and
#                                   without) and the pages into out/web/
#   bash tools/web.sh test          builds, then runs the web tests: the board's
#                                   and engine's test programs under Node, the
#                                   frames against the native build's, the pages
#                                   in headless Chromium
#   bash tools/web.sh serve [PORT]  serves out/web/ on 127.0.0.1 (default 8080)
#                                   with the cross-origin isolation headers
#   bash tools/web.sh bench         the scene's speed in Chromium against native
# The model files come from the native build in build/ (made here when missing).
# Set-up: tools/install-deps.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"
OUT="$ROOT/out/web"
NATIVE="$ROOT/build"
# Debian's emcc runs its JavaScript tools with Debian's Node modules (acorn).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

native_build() {
  if [ ! -f "$NATIVE/build.ninja" ]; then
    cmake -S "$ROOT" -B "$NATIVE" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$NATIVE" -j "$JOBS" --target ondrel_models web-frames
}

# web_tree NAME THREADS(ON|OFF) TARGETS...: configures build-web-NAME and builds the targets.
web_tree() {
  local dir="$ROOT/build-web-$1" threads="$2"
  shift 2
  emcmake cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBX_WEB_THREADS="$threads" \
    -DBX_WEB_TESTS="$threads" -DBX_NATIVE_BIN="$NATIVE/bin" -Wno-dev \
    $([ "$threads" = ON ] && echo "-DBX_NODE=$(command -v node)") >/dev/null
  cmake --build "$dir" -j "$JOBS" --target "$@"
}

npm_packages() {
  if [ ! -f "$ROOT/web/node_modules/.package-lock.json" ] || \
     [ "$ROOT/web/package-lock.json" -nt "$ROOT/web/node_modules/.package-lock.json" ]; then
    (cd "$ROOT/web" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

stage() {
  rm -rf "$OUT"
  mkdir -p "$OUT"
  cp "$ROOT"/web/page/* "$OUT/"
  cp "$ROOT"/build-web-mt/web/ondrel-mt.{js,wasm,worker.js,data} "$OUT/"
  cp "$ROOT"/build-web-st/web/ondrel-st.{js,wasm,data} "$OUT/"
  cp "$ROOT/web/node_modules/webamp/built/webamp.bundle.min.mjs" "$OUT/"
  node --no-experimental-fetch "$ROOT/web/write_demo_wav.mjs" "$OUT/ondrel-st.js" "$OUT/demo-song.wav"
}

build() {
  local with_tests="${1:-}"
  native_build
  npm_packages
  if [ "$with_tests" = tests ]; then
    web_tree mt ON all
  else
    web_tree mt ON ondrel-mt
  fi
  web_tree st OFF ondrel-st
  stage
  echo "web build in $OUT (bash tools/web.sh serve to open it)"
}

case "${1:-}" in
  build) build ;;
  test)
    start=$SECONDS
    build tests
    ctest --test-dir "$ROOT/build-web-mt" -j "$JOBS" --output-on-failure
    BX_NATIVE_BIN="$NATIVE/bin" BX_WEB_OUT="$OUT" NODE_PATH="$ROOT/web/node_modules" \
      node --test "$ROOT"/web/tests/*_test.mjs
    echo "web stage: $((SECONDS - start)) s"
    ;;
  serve) exec node "$ROOT/tools/web_serve.mjs" "$OUT" "${2:-8080}" ;;
  bench) NODE_PATH="$ROOT/web/node_modules" exec node "$ROOT/web/tests/bench.mjs" "${@:2}" ;;
  *)
    echo "usage: bash tools/web.sh build | test | serve [PORT] | bench" >&2
    exit 2
    ;;
esac
