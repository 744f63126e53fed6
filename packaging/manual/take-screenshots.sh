#!/usr/bin/env bash
# Takes the manual's pictures from the running program: starts a simulated unit
# on a dial-tone line in a private runtime folder, runs bw-manual-shots (the
# program, driven from inside) on an X server of its own, and stops the unit.
# The pictures land in packaging/manual/images/; look at them, then commit them
# with the manual. Run it again whenever a window of the manual changes.
#
#   packaging/manual/take-screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
images=$root/packaging/manual/images
cmake --build "$build" --target bw-manual-shots nk4630-sim >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/bw-shots.XXXXXX")
sim=""
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR=$work/run "$build/bin/nk4630-sim" --serial SN110001 --scene 2 >"$work/sim.log" 2>&1 &
sim=$!
for _ in $(seq 50); do
  [ -S "$work/run/nk4630-usb/SN110001" ] && break
  sleep 0.1
done

mkdir -p "$images"
env HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/bw-manual-shots" "$images"
ls -l "$images"
