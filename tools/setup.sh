#!/usr/bin/env bash
# Installs what is missing (Debian packages), configures and builds; then plays or tests.
#   tools/setup.sh play [game flags...]   build and start the game in a window
#   tools/setup.sh test                   build and run every test (plain and sanitizer builds)
#   tools/setup.sh build                  only build
#   tools/setup.sh bench [filter]         build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libegl-mesa0 libegl1 libgl1-mesa-dri libgles2
  libsndfile1-dev libboost-json1.81-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin fonts-open-sans fonts-dejavu-core fonts-comfortaa
  python3 openssl xdg-utils clang libclang-rt-14-dev clang-format-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
build() {  # build DIR [cmake options...]
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$jobs"
}

mode=${1:-play}
shift || true
case "$mode" in
  build)
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
  play)
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec build/release/mivoria "$@" ;;
  bench)
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec build/release/bench/mivoria_bench --benchmark_filter="${1:-.}" ;;
  test)
    # Formatting first: a change that is not in the house style fails at once.
    git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format-14 --dry-run --Werror
    werror=()
    [ -n "${CI:-}" ] && werror=(-DMIVORIA_WERROR=ON)
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}"
    (cd build/release && ctest --output-on-failure -j "$jobs")
    # The same suite under AddressSanitizer and UndefinedBehaviorSanitizer. Mesa's own
    # allocations are suppressed for LeakSanitizer; nothing of ours is.
    build build/asan -DCMAKE_BUILD_TYPE=Debug -DMIVORIA_SANITIZE=ON -DMIVORIA_BENCH=OFF "${werror[@]}"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    (cd build/asan && ctest --output-on-failure -j "$jobs")
    # A short run of each file fuzzer (the long runs are local: tools/fuzz/run.sh SECONDS).
    if command -v clang++ >/dev/null; then
      tools/fuzz/run.sh 20 "$root/build/release/res"
    fi
    ;;
  *)
    echo "usage: tools/setup.sh play|test|build|bench" >&2; exit 2 ;;
esac
