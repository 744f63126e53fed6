#!/usr/bin/env bash
# The device rule as udev reads it. With `udevadm verify` (systemd 254 on) the
# rule file is checked directly. Debian 12's udevadm has no verify: there the
# rule is put, alone, into /etc/udev/rules.d of a private mount namespace (with
# a private /run and /dev, which `udevadm test` writes to) and udev's own
# rules parser reads it during a dry run on a virtual device; any complaint that
# names the file fails the test. Exits 77 (skipped) when neither can run here.
#
#   udev_rule.sh RULE_FILE
rule=$(realpath "$1")
. "$(dirname "$0")/common.sh"

command -v udevadm >/dev/null || { echo "udevadm is not installed"; exit 77; }
name=$(basename "$rule")

if udevadm verify --help >/dev/null 2>&1; then
  check "udevadm verify" udevadm verify --resolve-names=never "$rule"
else
  mkdir "$work/rules"
  cp "$rule" "$work/rules/"
  if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "no private mount namespace here: cannot run udev's parser on the rule alone"
    exit 77
  fi
  unshare --mount --propagation private bash -c '
      set -e
      mount --bind "$1" /etc/udev/rules.d
      mount -t tmpfs tmpfs /run
      mkdir /run/udev
      mount -t tmpfs tmpfs /dev
      udevadm test --action=add /sys/devices/virtual/mem/null' _ "$work/rules" >"$work/test.log" 2>&1 ||
    fail "udevadm test did not run: $(cat "$work/test.log")"
  grep -q "Reading rules file: /etc/udev/rules.d/$name" "$work/test.log" || fail "udev did not read $name"
  complaints=$(grep "/etc/udev/rules.d/$name:" "$work/test.log")
  [ -z "$complaints" ] || fail "udev complains about the rule: $complaints"
fi

# What the rule must say, line by line: the unit's vendor, every product ID the
# program lists (libftdi's FTDI bridges), the unit's serial prefix, and access
# through the seat, never through a mode or a group.
grep -Eq 'MODE=|GROUP=|OWNER=' "$rule" && fail "the rule sets a mode, group or owner"
for subsystem in usb tty; do
  line=$(grep "^SUBSYSTEM==\"$subsystem\"" "$rule")
  [ -n "$line" ] || { fail "no $subsystem line"; continue; }
  for want in '"0403"' '"6001|6010|6011|6014|6015"' '=="SN11*"' 'TAG+="uaccess"'; do
    grep -qF -- "$want" <<<"$line" || fail "the $subsystem line lacks $want"
  done
done

finish
