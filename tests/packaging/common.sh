# Shared by the packaging tests: a private work folder removed at the end, the
# processes a test starts stopped at the end (by their own ids), and checks that
# count failures instead of stopping at the first.
set -uo pipefail

failures=0
started_pids=()
work=$(mktemp -d "${TMPDIR:-/tmp}/bw-packaging.XXXXXX")

cleanup() {
  for pid in "${started_pids[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check DESCRIPTION COMMAND...: runs the command, a failure is reported with its output.
check() {
  local what=$1
  shift
  local out
  if ! out=$("$@" 2>&1); then
    fail "$what"
    printf '%s\n' "$out" | sed 's/^/    /'
  fi
}

# Stops the test at once (a step the others need did not work).
die() {
  echo "FAIL: $*"
  exit 1
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# wait_for SECONDS COMMAND...: true once the command succeeds within the time.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}
