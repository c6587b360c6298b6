#!/usr/bin/env bash
# tools/fuzz.sh [MINUTES]: builds the fuzz targets with clang, ASan and UBSan
# (build-fuzz/), then runs every target at the same time for MINUTES (default
# 20) on the machine's cores, each from its corpora: its growing corpus
# build-fuzz/corpus/<target>/, the generated seeds build-fuzz/fuzz-seeds/<name>/
# and the checked-in fuzz/corpus/<name>/. Cores are shared out evenly (at
# least one per target; what is left over goes to the slowest targets, the
# settings file, with its real file writes, first and twice), each
# target running libFuzzer's fork mode with that many workers. Findings
# (crash-, leak-, oom-, timeout- files) go to build-fuzz/findings/<target>/;
# the run goes on after one. Prints a table: target, workers, executions,
# executions per second, coverage (edges), corpus size, findings.
#
# Environment: FUZZ_CORES (default: nproc), FUZZ_TARGETS (default: all),
# FUZZ_BUILD (default: build-fuzz under the source tree).
# Exit status: 0 without findings, 1 with findings, 2 when it cannot build.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
MINUTES="${1:-20}"
BUILD="${FUZZ_BUILD:-$ROOT/build-fuzz}"
CORES="${FUZZ_CORES:-$(nproc)}"
SECONDS_TOTAL=$(awk -v m="$MINUTES" 'BEGIN { printf "%d", m * 60 }')
[ "$SECONDS_TOTAL" -ge 1 ] || { echo "usage: tools/fuzz.sh [MINUTES]" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 2; }

names=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<<"$FUZZ_TARGETS"
else
  for src in "$ROOT"/fuzz/*.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
targets=()
for n in "${names[@]}"; do targets+=("fuzz_$n"); done

echo "== building ${#targets[@]} fuzz targets and their seeds in $BUILD"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBX_FUZZ=ON -DBX_SANITIZE=ON -DBX_BENCH=OFF >/dev/null || exit 2
cmake --build "$BUILD" -j "$CORES" --target "${targets[@]}" fuzz_seeds >/dev/null || exit 2

# Workers: an even share each, the remainder to the slowest targets first.
declare -A workers
share=$(( CORES / ${#names[@]} )); [ "$share" -ge 1 ] || share=1
for n in "${names[@]}"; do workers[$n]=$share; done
left=$(( CORES - share * ${#names[@]} ))
for n in settings_file settings_file modelfile_load texture_3df image_pcx image_lbm image_bmp image_blk image_pak shade_table \
         texture_3df_header host_options vis_dump draw2d_framebuffer; do
  [ "$left" -gt 0 ] || break
  if [ -n "${workers[$n]:-}" ]; then workers[$n]=$(( workers[$n] + 1 )); left=$(( left - 1 )); fi
done

echo "== running for $MINUTES min on $CORES cores"
pids=()
for n in "${names[@]}"; do
  t="fuzz_$n"
  mkdir -p "$BUILD/corpus/$t" "$BUILD/findings/$t" "$BUILD/fuzz-run/$t"
  seeds=("$BUILD/fuzz-seeds/$n")
  [ -d "$ROOT/fuzz/corpus/$n" ] && seeds+=("$ROOT/fuzz/corpus/$n")
  rm -f "$BUILD/fuzz-run/$t"/fuzz-*.log
  ( cd "$BUILD/fuzz-run/$t" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$BUILD/bin/$t" -fork="${workers[$n]}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$SECONDS_TOTAL" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$BUILD/findings/$t/" "$BUILD/corpus/$t" "${seeds[@]}" >"$BUILD/fuzz-run/$t.log" 2>&1 ) &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || true; done

# The last status line of fork mode: "#<execs>: cov: <edges> ft: .. corp: <n> exec/s: <rate> ...".
printf '%-22s %7s %13s %9s %9s %8s %8s\n' target workers executions exec/s coverage corpus findings
found=0
for n in "${names[@]}"; do
  t="fuzz_$n"
  line=$(grep -E '^#[0-9]+: cov:' "$BUILD/fuzz-run/$t.log" | tail -1 || true)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$line")
  corp=$(ls "$BUILD/corpus/$t" | wc -l)
  findings=$(find "$BUILD/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' \
             -o -name 'timeout-*' \) | wc -l)
  [ "$findings" -eq 0 ] || found=1
  rate=$(( ${execs:-0} / SECONDS_TOTAL ))
  printf '%-22s %7s %13s %9s %9s %8s %8s\n' "$t" "${workers[$n]}" "${execs:-?}" "$rate" "${cov:-?}" "$corp" \
    "$findings"
done
[ "$found" -eq 0 ] || echo "findings: $BUILD/findings/<target>/ (logs: $BUILD/fuzz-run/)"
exit "$found"
