#!/usr/bin/env bash
# Starts a simulated NK-4630 on a dial-tone line in the background (when the
# simulator is built), then the program; the unit stops when the program exits.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
sim_pid=""
if [ -x "$bin/nk4630-sim" ]; then
  "$bin/nk4630-sim" --scene 2 &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null || true' EXIT
  sleep 0.5
fi
"$bin/Benchware"
