#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang in build-fuzz/ and runs each in
# turn for a number of seconds.
#   scripts/fuzz.sh [seconds per target, default 60] [target names, default all]
# e.g. scripts/fuzz.sh 180 cfgfile scanner. Corpora grow in build-fuzz/corpus/<name>,
# started from fuzz/<name>/seeds and fuzz/<name>/crashes, with fuzz/<name>/<name>.dict
# as dictionary. A crash, hang or sanitizer report leaves its input in
# build-fuzz/artifacts/<name>/, copies it into fuzz/<name>/crashes/ (commit it with
# the mend: every test run replays it) and ends the script with a failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_FUZZ_DIR:-$root/build-fuzz}
seconds=${1:-60}
shift || true

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

# Everything the targets link is instrumented for coverage and the sanitizers;
# the executables themselves get libFuzzer's main (fuzz/CMakeLists.txt).
flags="-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBENCHWARE_BUILD_FUZZ=ON -DBENCHWARE_BUILD_TESTS=OFF -DBENCHWARE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/*/; do
    [ -f "$dir/CMakeLists.txt" ] && targets+=("$(basename "$dir")")
  done
fi
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"
# Leaks that system libraries keep on purpose are the test suite's suppressions too.
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for name in "${targets[@]}"; do
  corpus=$build/corpus/$name
  artifacts=$build/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  inputs=()
  for dir in seeds crashes; do
    [ -d "$root/fuzz/$name/$dir" ] && inputs+=("$root/fuzz/$name/$dir")
  done
  dict=()
  [ -f "$root/fuzz/$name/$name.dict" ] && dict=("-dict=$root/fuzz/$name/$name.dict")
  echo "== fuzz_$name for ${seconds}s"
  if ! QT_QPA_PLATFORM=offscreen "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" "$corpus" "${inputs[@]}"; then
    mkdir -p "$root/fuzz/$name/crashes"
    cp -n "$artifacts"/* "$root/fuzz/$name/crashes/" 2>/dev/null || true
    echo "fuzz_$name failed; its input is in fuzz/$name/crashes/ (replay: build-fuzz/bin/fuzz_$name FILE)" >&2
    exit 1
  fi
done
