#!/usr/bin/env bash
# An installation into a temporary prefix, as `make install` makes it: its files,
# the desktop data checked by the desktop's own tools, NKDsp1 built against
# through pkg-config, the installed nkhwc against the installed simulator, and
# the installed program started (on the X server of xvfb-run) to its main window,
# connected to the unit, with its library and its data folder taken from the
# prefix, and started again with a file to open, which it offers to load.
#
#   installed.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/common.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  die "cmake --install failed"
}
libdir=$(dirname "$(find "$prefix" -name libNKDsp1.so.1 -print -quit)")
[ -f "$libdir/libNKDsp1.so.1" ] || die "libNKDsp1.so.1 not installed"

# ---- Files --------------------------------------------------------------------
data=share/benchware
for file in bin/Benchware bin/nkhwc bin/nk4630-sim \
    "${libdir#"$prefix"/}/libNKDsp1.so" "${libdir#"$prefix"/}/pkgconfig/nkdsp1.pc" \
    include/NKDsp1.h include/nkdsp1/convert.h include/nkdsp1/signal.h \
    $data/ComData/A4630h0200.dat $data/ComData/A4630h0100m2.dat $data/Graphics/benchware.png $data/Manual/manual.pdf \
    share/applications/com.nardek.benchware.desktop share/metainfo/com.nardek.benchware.metainfo.xml \
    share/mime/packages/com.nardek.benchware.xml lib/udev/rules.d/70-nk4630.rules \
    share/man/man1/Benchware.1.gz share/man/man1/nkhwc.1.gz share/man/man1/nk4630-sim.1.gz; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
for icon in apps/benchware mimetypes/application-x-nk4630-configuration mimetypes/application-x-nk4630-demonstration; do
  [ -f "$prefix/share/icons/hicolor/scalable/$icon.svg" ] || fail "no scalable icon $icon"
  for size in 48 128 256; do
    got=$(file -b "$prefix/share/icons/hicolor/${size}x$size/$icon.png" 2>&1)
    [[ $got == "PNG image data, $size x $size,"* ]] || fail "icon $icon at $size: $got"
  done
done
# The manual folder holds the manual, not its sources.
extra=$(cd "$prefix/$data/Manual" && ls | grep -v -x -e manual.pdf -e TechSupport.txt)
[ -z "$extra" ] || fail "the installed Manual folder holds more than the manual: $extra"
check "the man pages read without warnings" \
  bash -c 'for p in "$1"/share/man/man1/*.1.gz; do
             w=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$p" 2>&1 >/dev/null)
             [ -z "$w" ] || { echo "$p: $w"; exit 1; }
             lexgrog "$p" >/dev/null || exit 1
           done' _ "$prefix"

# ---- Desktop data, read by the desktop's tools ---------------------------------
check "desktop-file-validate" desktop-file-validate "$prefix/share/applications/com.nardek.benchware.desktop"
check "appstreamcli validate" appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/com.nardek.benchware.metainfo.xml"

# A desktop that knows only this installation: the file types by content and
# name, and the program as their default application.
desk=$work/desktop
mkdir -p "$desk/share" "$desk/home" "$desk/config"
cp -r "$prefix/share/mime" "$prefix/share/applications" "$desk/share/"
check "update-mime-database" update-mime-database "$desk/share/mime"
check "update-desktop-database" update-desktop-database "$desk/share/applications"
gio_env=(env PATH="$prefix/bin:$PATH" XDG_DATA_HOME="$desk/home" XDG_CONFIG_HOME="$desk/config"
         XDG_DATA_DIRS="$desk/share:/usr/share")
printf '[PROGRAM]\r\n"NK-4630 Instrument Suite",1.0\r\n[DSO_SETTINGS]\r\n' >"$work/Line 7.cfg"
printf '[PROGRAM]\n"NK-4630 Instrument Suite",1.0\n[DSO_SETTINGS]\n' >"$work/unix-lines.cfg"
printf '[general]\nvolume=3\n' >"$work/other.cfg"
cp "$work/Line 7.cfg" "$work/Ringing.dmd"
while IFS='|' read -r file want; do
  got=$("${gio_env[@]}" gio info -a standard::content-type "$work/$file" | sed -n 's/.*content-type: //p')
  [ "$got" = "$want" ] || fail "$file is $got, not $want"
done <<'TYPES'
Line 7.cfg|application/x-nk4630-configuration
unix-lines.cfg|application/x-nk4630-configuration
other.cfg|text/plain
Ringing.dmd|application/x-nk4630-demonstration
TYPES
for type in application/x-nk4630-configuration application/x-nk4630-demonstration; do
  got=$("${gio_env[@]}" gio mime "$type" | head -1)
  [[ $got == *": com.nardek.benchware.desktop" ]] || fail "default application for $type: $got"
done

# ---- NKDsp1 through pkg-config -------------------------------------------------
cat >"$work/use_nkdsp1.c" <<'C'
#include <NKDsp1.h>
#include <stdio.h>
int main(void) { printf("%g\n", cC31ToIeee(cIeeeToC31(-2.5f))); return 0; }
C
flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs nkdsp1) || fail "pkg-config nkdsp1"
# A library of a sanitizer build needs its runtime in the program too.
ldd "$libdir/libNKDsp1.so.1" | grep -q libasan && flags+=" -fsanitize=address,undefined"
if cc "$work/use_nkdsp1.c" $flags -o "$work/use_nkdsp1" 2>"$work/cc.log"; then
  got=$(LD_LIBRARY_PATH="$libdir" "$work/use_nkdsp1")
  [ "$got" = "-2.5" ] || fail "a program built against the installed NKDsp1 printed $got"
else
  fail "building against the installed NKDsp1: $(cat "$work/cc.log")"
fi

# ---- The installed tools against the installed simulator -----------------------
run=$work/run
mkdir -m 700 "$run"
XDG_RUNTIME_DIR=$run "$prefix/bin/nk4630-sim" --serial SN110077 --scene 2 --trace >"$work/sim.log" 2>&1 &
started_pids+=($!)
wait_for 10 test -S "$run/nk4630-usb/SN110077" || die "the installed simulator did not come up: $(cat "$work/sim.log")"

# A fresh user: nkhwc takes the parameter definitions from the installation.
printf 'list\nopen 3 2 SERIAL=SN110077;RETRY=2\ninit 1\nsethop 1 DSO.TriggerLevel 0.75\ngethop 1 DSO.TriggerLevel\nclose 1\n' |
  XDG_RUNTIME_DIR=$run XDG_DATA_HOME=$work/nkhwc-data HOME=$work/nkhwc-home "$prefix/bin/nkhwc" \
    >"$work/nkhwc.out" 2>&1 || fail "nkhwc ended with an error: $(cat "$work/nkhwc.out")"
grep -q 'SN=SN110077 *DESC=NK-4630 Simulator' "$work/nkhwc.out" || fail "nkhwc did not list the unit"
grep -q 'Hwc_DeviceInitComm: ID#=1  Returns=-1' "$work/nkhwc.out" || fail "nkhwc could not initialise the unit"
grep -q 'name=DSO.TriggerLevel  returns=0.74' "$work/nkhwc.out" || fail "nkhwc did not read back the trigger level"

# ---- The installed program, a new user, to its main window ---------------------
# Windows by their X name, shown on the screen.
viewable() {
  local id
  for id in $(xwininfo -root -tree | sed -n "s/^ *\(0x[0-9a-f]*\) \"$1\": .*/\1/p"); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}
connections() { grep -c 'host connected' "$work/sim.log"; }
program_connected() { [ "$(connections)" -gt "$before" ]; }
search_over() { viewable 'NK-4630 Instrument Suite' && ! viewable 'Searching for NK-4630'; }
start_program() {
  env HOME="$user/home" XDG_DATA_HOME="$user/data" XDG_CONFIG_HOME="$user/config" XDG_RUNTIME_DIR="$run" \
    QT_QPA_PLATFORM=xcb "$prefix/bin/Benchware" "$@" >>"$work/benchware.log" 2>&1 &
  program=$!
  started_pids+=($program)
}
stop_program() {
  kill "$program" && wait "$program" 2>/dev/null
}
user=$work/user
mkdir -p "$user/home" "$user/config"
before=$(connections)
start_program
# It connects to the unit (after the search, the caption names no demonstration mode).
if wait_for 60 program_connected && wait_for 60 search_over; then
  viewable 'NK-4630 Instrument Suite  (Demonstration Mode)' && fail "the installed program went into demonstration mode"
  viewable 'Communications failed' && fail "the installed program could not connect to the unit"
  grep -q "$libdir/libNKDsp1.so" "/proc/$program/maps" ||
    fail "the program did not load the installed library: $(grep NKDsp1 "/proc/$program/maps")"
  folder=$user/data/Nardek/InstrumentSuite
  for file in Manual/manual.pdf ComData/A4630h0200.dat ComData/A4630h0100m2.dat Graphics/benchware.png; do
    cmp -s "$prefix/$data/$file" "$folder/$file" || fail "the data folder's $file is not the installation's"
  done
else
  fail "the installed program showed no main window connected to the unit: $(cat "$work/benchware.log")"
fi
stop_program

# A file the desktop opens with the program (a name with a blank): the load choice.
start_program "$work/Line 7.cfg"
wait_for 60 viewable 'Load Configuration File' ||
  fail "the program did not ask how to load the file named on its command line: $(cat "$work/benchware.log")"
stop_program

finish
