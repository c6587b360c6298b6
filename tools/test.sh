#!/usr/bin/env bash
# Runs every test: the normal build's suite, the Windows build's under Wine,
# the web build's (tools/web.sh test), the same suite under ASan+UBSan,
# the board's tests under ThreadSanitizer, and short smoke runs of every fuzz
# target from its seed corpora (long runs: tools/fuzz.sh). Set-up:
# tools/install-deps.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
JOBS="$(nproc)"
FUZZ_SECONDS="${FUZZ_SECONDS:-20}"

echo "== release build and tests"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" -j "$JOBS"
ctest --test-dir "$ROOT/build" -j "$JOBS" --output-on-failure

if command -v wine >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null && command -v xvfb-run >/dev/null; then
  echo "== Windows build (mingw-w64 i686), the package, and its tests under Wine"
  windows_start=$SECONDS
  cmake -S "$ROOT" -B "$ROOT/build-win32" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DBX_NATIVE_BIN="$ROOT/build/bin" >/dev/null
  cmake --build "$ROOT/build-win32" -j "$JOBS"
  cmake --build "$ROOT/build-win32" --target package_win32
  # One throw-away Wine prefix for the whole stage (its first start takes
  # seconds): no Mono or Gecko installer, no window manager to wait for.
  wine_dir="$(mktemp -d)"
  # Ends the prefix's wineserver and removes the prefix and the socket folder
  # Wine made for it.
  source "$ROOT/tools/wine_prefix.sh"
  wine_cleanup() {
    wine_prefix_end "$wine_dir/prefix"
    rm -rf "$wine_dir"
  }
  trap wine_cleanup EXIT
  WINEPREFIX="$wine_dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    xvfb-run -a bash -c '
      set -e
      wineboot -i </dev/null >/dev/null 2>&1
      wine reg add "HKCU\Software\Wine\X11 Driver" /v Managed /d N /f </dev/null >/dev/null 2>&1
      ctest --test-dir "$1" -j "$2" --output-on-failure' _ "$ROOT/build-win32" "$JOBS" </dev/null
  wine_cleanup
  trap - EXIT
  echo "Windows stage: $((SECONDS - windows_start)) s"
else
  echo "== Windows build skipped: wine, i686-w64-mingw32-g++-posix or xvfb-run is missing (tools/install-deps.sh)"
fi

if command -v emcc >/dev/null && command -v chromium >/dev/null && command -v npm >/dev/null; then
  echo "== web build (Emscripten): the tests under Node, the frames against native, the pages in Chromium"
  JOBS="$JOBS" bash "$ROOT/tools/web.sh" test
else
  echo "== web build skipped: emcc, chromium or npm is missing (tools/install-deps.sh)"
fi

echo "== sanitizer build (ASan + UBSan) and tests"
cmake -S "$ROOT" -B "$ROOT/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBX_SANITIZE=ON -DBX_BENCH=OFF >/dev/null
cmake --build "$ROOT/build-asan" -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$ROOT/build-asan" -j "$JOBS" --output-on-failure

echo "== ThreadSanitizer build of the board's tests, the settings file's writers and vishost's threads"
cmake -S "$ROOT" -B "$ROOT/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBX_TSAN=ON -DBX_BENCH=OFF >/dev/null
cmake --build "$ROOT/build-tsan" -j "$JOBS" --target test_glide test_win32
# The tests that draw, lock and read back with the drawing threads (the
# exhaustive combine and fast-path tables are single-threaded work).
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$ROOT/build-tsan/bin/test_glide" --gtest_brief=1 \
  --gtest_filter='-Combine.*:FastPath.*'
# Threads and processes writing one settings file at once.
TSAN_OPTIONS="halt_on_error=1" "$ROOT/build-tsan/bin/test_win32" --gtest_brief=1 --gtest_filter='Profile*'
# vishost's own threads: the capture's keeper (a sound server stopped and
# restarted), the picture fitter's rows, the writer threads and the streams
# (not the second Ctrl+C, which ends the process at once by design).
cmake --build "$ROOT/build-tsan" -j "$JOBS" --target test_host vishost fake_vis vis_ondrel
TSAN_OPTIONS="halt_on_error=1 suppressions=$ROOT/tools/tsan-pulse.supp" "$ROOT/build-tsan/bin/test_host" \
  --gtest_brief=1 \
  --gtest_filter='HostLiveCapture.*:HostFrameFit*:HostLiveOutput.*:HostInterrupt.*-HostInterrupt.ASecondSignal*'

if ls "$ROOT"/fuzz/*.cpp >/dev/null 2>&1 && command -v clang++ >/dev/null; then
  # Each target starts from its corpora: what earlier smoke runs kept, the
  # seeds made at build time and the checked-in inputs (tools/fuzz.sh runs long).
  echo "== fuzz smoke runs (${FUZZ_SECONDS}s each, from the seed corpora)"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBX_FUZZ=ON -DBX_SANITIZE=ON -DBX_BENCH=OFF >/dev/null
  targets=()
  for src in "$ROOT"/fuzz/*.cpp; do targets+=("fuzz_$(basename "$src" .cpp)"); done
  cmake --build "$ROOT/build-fuzz" -j "$JOBS" --target "${targets[@]}" fuzz_seeds
  # The runs go side by side, as many at a time as the machine has cores.
  smoke() {
    local t="$1" name="${1#fuzz_}" corpus="$ROOT/build-fuzz/corpus/$1"
    mkdir -p "$corpus"
    local seeds=("$ROOT/build-fuzz/fuzz-seeds/$name")
    [ -d "$ROOT/fuzz/corpus/$name" ] && seeds+=("$ROOT/fuzz/corpus/$name")
    (cd "$ROOT/build-fuzz" && "./bin/$t" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 \
      -timeout=10 "$corpus" "${seeds[@]}" >"$ROOT/build-fuzz/$t.log" 2>&1)
  }
  declare -A pid_of
  for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    smoke "$t" &
    pid_of[$t]=$!
  done
  failed=0
  for t in "${targets[@]}"; do
    if ! wait "${pid_of[$t]}"; then
      echo "FAILED: $t (log: build-fuzz/$t.log)"; tail -40 "$ROOT/build-fuzz/$t.log"; failed=1
    else
      echo "ok: $t $(grep -o 'Done [0-9]* runs.*' "$ROOT/build-fuzz/$t.log" | tail -1)"
    fi
  done
  [ "$failed" -eq 0 ] || exit 1
fi
echo "all test stages passed"
