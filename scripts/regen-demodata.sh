#!/usr/bin/env bash
# Regenerates the demonstration files data/DemoData/*.dmd from live captures of
# the simulated unit, written by the program's own configuration-file writer.
# Run by hand after a change to the simulator's scenes or to the file format;
# then look at each file in demonstration mode and commit them.
#   scripts/regen-demodata.sh [build folder] [--only NAME]
set -euo pipefail
build=${1:-build}
shift || true
cmake --build "$build" --target bw-demodata bw_data
"$build/bin/bw-demodata" --out data/DemoData "$@"
