#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-to-integer overflow included, which GCC leaves out of "undefined") in its
# own build folder, benchmarks off, and runs it with leak detection. Any report
# fails the test that made it (a leak reported inside Qt alone: see below).
#   scripts/test-sanitize.sh [build folder, default build-sanitize] [jobs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-sanitize}
jobs=${2:-$(nproc)}

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBENCHWARE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$jobs"

supp=$root/tests/sanitizer
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
cd "$build"
if ctest --output-on-failure -j "$jobs"; then
  exit 0
fi

# Qt is built without frame pointers. Now and then it keeps an allocation at the end
# of a process (152 bytes, seen in different test programs, never reproduced alone),
# and leak detection reports it with no frame but the allocator's and Qt's own. A test
# whose checks all passed and whose only report is such a leak runs once more and
# must then pass cleanly; any other failure fails the run.
qt_only_leak() {
  awk -v start="\"$1\" start time" -v end="\"$1\" end time" '
    index($0, start) == 1 { inside = 1; next }
    index($0, end) == 1 { inside = 0 }
    !inside { next }
    /\[  PASSED  \]/ { passed = 1 }
    /\[  FAILED  \]|runtime error|ERROR: AddressSanitizer/ { other = 1 }
    /ERROR: LeakSanitizer/ { leak = 1 }
    /^ *#[0-9]+ 0x/ && !/libQt6|asan_new_delete|libasan/ { ours = 1 }
    END { exit !(passed && leak && !other && !ours) }' Testing/Temporary/LastTest.log
}
while IFS=: read -r _ name; do
  if ! qt_only_leak "$name"; then
    echo "test-sanitize: $name failed" >&2
    exit 1
  fi
  echo "test-sanitize: $name reported only a leak inside Qt; it runs once more" >&2
done < Testing/Temporary/LastTestsFailed.log
ctest --rerun-failed --output-on-failure
