#!/usr/bin/env bash
# Runs every benchmark; each measures its job side by side with its baseline in the same run
# and prints its ratios. At the end: one table of every ratio against its bar, with the load
# average of the machine while it ran (ratios resist other load; absolute times do not).
# Extra arguments go to every benchmark program (e.g. --benchmark_repetitions=9).
set -euo pipefail
build=${1:-build}
shift || true
ratios=$(mktemp)
trap 'rm -f "$ratios"' EXIT
found=0
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  BW_BENCH_RATIOS="$ratios" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$b" "$@"
done
[ "$found" -eq 1 ] || { echo "no benchmarks built"; exit 0; }
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "== every ratio against its bar (medians over the repetitions)"
echo "   load average before: $load_before, after: $load_after"
printf '%-12s %-52s %9s %9s  %s\n' program ratio measured bar ""
missed=0
while IFS=$'\t' read -r program what value bar verdict; do
  printf '%-12s %-52s %9s %9s  %s\n' "$program" "$what" "$value" "$bar" "$verdict"
  [ "$verdict" = MISSED ] && missed=$((missed + 1))
done < "$ratios"
if [ "$missed" -eq 0 ]; then
  echo "every bar met"
else
  echo "$missed bar(s) missed"
fi
