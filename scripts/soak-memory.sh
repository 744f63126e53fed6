#!/usr/bin/env bash
# Ten minutes of the whole program streaming both instruments from a simulated
# unit; prints the resident memory and its growth after the first minute.
# Not part of `make bench` (it takes ten minutes).
#   scripts/soak-memory.sh [build folder] [--minutes N] [--scene N]
set -euo pipefail
build=${1:-build}
shift || true
cmake --build "$build" --target soak_memory
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/soak_memory" "$@"
else
  QT_QPA_PLATFORM=offscreen "$build/bin/soak_memory" "$@"
fi
