#!/usr/bin/env bash
# The fault-injection soak (make soak): ten minutes of the whole program
# (bin/Benchware) streaming both instruments from a simulated unit that garbles,
# delays and drops answers, sends records of the wrong length and is unplugged
# every 45 s, with a user at the screen (xdotool) answering the message boxes and
# reconnecting. Prints crashes, messages, reconnections, memory growth after the
# first minute and lost records. Not part of `make bench`; its one-minute run is
# the test soak_1min of `make test`.
#   scripts/soak.sh [build folder] [--minutes N] [--no-faults] [--scene N] [--seed N] [--check]
set -euo pipefail
build=build
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build=$1
  shift
fi
cmake --build "$build" --target soak
xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" "$build/bin/soak" "$@"
