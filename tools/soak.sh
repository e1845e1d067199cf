#!/usr/bin/env bash
# The soak with many seeds, locally, in the sanitizer build (build/asan, made by tools/setup.sh
# test): each seed plays MINUTES of virtual time; the seeds run JOBS at a time.
#   tools/soak.sh [FIRST-LAST] [MINUTES] [JOBS]     e.g. tools/soak.sh 1-40 120 4
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
range=${1:-1-20}
minutes=${2:-120}
jobs=${3:-4}
bin=${SOAK_BIN:-build/asan/tests/test_app}
[ -x "$bin" ] || { echo "soak: no $bin (run tools/setup.sh test first, or set SOAK_BIN)"; exit 2; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export MIVORIA_SOAK_MINUTES=$minutes
out=$(mktemp -d)
first=${range%-*}; last=${range#*-}
seq "$first" "$last" | xargs -P "$jobs" -I{} sh -c \
  "cd '$(dirname "$bin")/..' && MIVORIA_SOAK_SEEDS={} '$root/$bin' --gtest_filter='Soak*' > '$out/{}.log' 2>&1 || echo 'seed {} FAILED'"
grep -h "^soak seed" "$out"/*.log | sort -t' ' -k3 -n
failed=$(grep -L "PASSED" "$out"/*.log || true)
if [ -n "$failed" ]; then
  for f in $failed; do echo "== $f"; tail -30 "$f"; done
  exit 1
fi
echo "soak: seeds $range, $minutes virtual min each: ok"
rm -rf "$out"
