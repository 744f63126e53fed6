#!/usr/bin/env bash
# The user's manual as a reader sees it: the PDF of the build read back with
# pdftotext and pdfimages. Every chapter a technician needs is listed in the
# contents with the page it starts on, the program's own captions and messages
# appear as the program shows them, and every picture of the source is in the
# PDF at its full size. The manual writer refuses a source with a missing picture.
#
#   manual.sh BUILD_DIR SOURCE_DIR
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$(dirname "$0")/common.sh"

pdf=$build/bin/Manual/manual.pdf
md=$source_dir/packaging/manual/manual.md
[ -f "$pdf" ] || die "no manual at $pdf"
pdfinfo "$pdf" >"$work/info" || die "pdfinfo cannot read the manual"
grep -q "^Title: *NK-4630 Instrument Suite User's Manual" "$work/info" || fail "the PDF's title: $(grep Title "$work/info")"

# ---- Chapters: in the contents, each starting on the page given there -----------------
pdftotext -layout -f 2 -l 3 "$pdf" "$work/contents.txt"
while IFS= read -r chapter; do
  page=$(sed -n "s/^ *$chapter  *\([0-9][0-9]*\)$/\1/p" "$work/contents.txt" | head -1)
  if [ -z "$page" ]; then
    fail "the contents do not list the chapter \"$chapter\""
    continue
  fi
  first=$(pdftotext -f "$page" -l "$page" "$pdf" - | grep -m1 .)
  [ "$first" = "$chapter" ] || fail "page $page begins with \"$first\", not the chapter \"$chapter\""
done <<'CHAPTERS'
Getting started
Connecting a unit
Demonstration mode
The oscilloscope
The spectrum analyzer
Input filters
Configurations
Printing and export
Line decoding, history and recording
Preferences
Updates
Troubleshooting
CHAPTERS

# ---- The program's words, exactly -------------------------------------------------------
pdftotext "$pdf" - | tr -s ' \n' '  ' >"$work/text"
while IFS= read -r words; do
  grep -qF -- "$words" "$work/text" || fail "the manual does not say: $words"
done <<'WORDS'
Loading Default Settings...
"Disconnect from NK-4630"
"Show Osciloscope"
Are you sure you want to close NK-4630 Instrument Suite?
Searching for NK-4630 on USB
No NK-4630 units could be located on USB. Please insure the unit is connected and powered on.
Demonstration mode allows the user to see and use all of the instrument controls with some
Warning! The input signal is clipping!
"Are you sure you want to close the Oscilloscope?"
"Place a 60 Hz notch filter before all instruments"
Load Instrument Settings And Data
Load Instrument Settings Only
Cancel With No Changes
"NK-4630 Digital Oscilloscope Trace"
"Use the dimensions of the instrument window"
Restoring to system defaults will reboot the program and all settings will be lost.
"Your Software Is Up to Date"
Unable to read demonstration data. Demonstration data is unavailable
Errors have been detected during data exchange with:
WORDS

# ---- Pictures: each one of the source, at its own size ----------------------------------
pictures=()
while IFS= read -r ref; do pictures+=("$ref"); done < <(grep -o '!\[[^]]*\]([^)]*)' "$md" | sed 's/.*](\(.*\))/\1/')
pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image" { print $4 "x" $5 }' | sort >"$work/embedded"
[ "$(wc -l <"$work/embedded")" -eq "${#pictures[@]}" ] ||
  fail "the PDF holds $(wc -l <"$work/embedded") pictures, the source names ${#pictures[@]}"
for picture in "${pictures[@]}"; do
  size=$(file -b "$(dirname "$md")/$picture" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
  grep -qx "$size" "$work/embedded" || fail "$picture ($size) is not in the PDF at its size"
done

# ---- The writer refuses a source whose picture is missing ----------------------------------
printf '# Title\n\n# Chapter\n\n![gone](images/missing.png)\n' >"$work/broken.md"
if QT_QPA_PLATFORM=offscreen "$build/bin/bw-manual-pdf" "$work/broken.md" "$work/broken.pdf" 2>"$work/err"; then
  fail "bw-manual-pdf wrote a manual with a missing picture"
fi
grep -q 'missing.png' "$work/err" || fail "bw-manual-pdf did not name the missing picture: $(cat "$work/err")"
[ ! -e "$work/broken.pdf" ] && [ ! -e "$work/broken.pdf.part" ] || fail "bw-manual-pdf left a file behind"

finish
