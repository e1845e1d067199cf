#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for SECONDS (60 by default),
# starting from the seed corpus in tools/fuzz/corpus/<name>; new finds go to build/fuzz/corpus.
# A crash leaves its input in build/fuzz/finds and fails the run.
#   tools/fuzz/run.sh [SECONDS] [RES_DIR]   RES_DIR: the art the start-up fuzzer reads
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
secs=${1:-60}
res=${2:-$root/build/release/res}
dir=${FUZZ_BUILD:-build/fuzz}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIVORIA_FUZZ=ON \
    -DMIVORIA_ART=OFF -DMIVORIA_BENCH=OFF -DMIVORIA_FUZZ_RES_DIR="$res" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" --target fuzz_session fuzz_options fuzz_json fuzz_replies
mkdir -p "$dir/finds"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in session options json replies; do
  mkdir -p "$dir/corpus/$t"
  echo "fuzz_$t: ${secs} s"
  # -len_control=0: inputs up to max_len from the first run on; left to grow by itself, a slow
  # fuzzer (the session one starts the whole game per input) stayed at 64 bytes for minutes.
  if ! "$dir/tools/fuzz/fuzz_$t" -max_total_time="$secs" -max_len=4096 -len_control=0 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$dir/finds/${t}_" "$dir/corpus/$t" "tools/fuzz/corpus/$t" \
      > "$dir/fuzz_$t.log" 2>&1; then
    echo "fuzz_$t: FAILED (see $dir/fuzz_$t.log and $dir/finds)"
    tail -40 "$dir/fuzz_$t.log"
    status=1
  fi
  { grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$dir/fuzz_$t.log" || true; } | tr "\n" " "; echo
done
exit $status
