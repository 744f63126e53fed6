#!/usr/bin/env bash
# The Debian packages of the build, as `make package` makes them: lintian finds
# no error in them, together they hold exactly what `make install` installs,
# their dependencies come from dpkg-shlibdeps plus what the program loads at run
# time, their version is the changelog's, and apt accepts them on this system.
#
#   package.sh BUILD_DIR SOURCE_DIR
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$(dirname "$0")/common.sh"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/packages" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  die "cpack failed"
}
version=$(dpkg-parsechangelog -l "$source_dir/packaging/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
debs=()
for name in benchware libnkdsp1-1 libnkdsp1-dev; do
  deb=$work/packages/${name}_${version}_$arch.deb
  [ -f "$deb" ] || die "no package $(basename "$deb") (is the changelog's version $version the program's?)"
  debs+=("$deb")
done

# ---- lintian ----------------------------------------------------------------------
lintian --info "${debs[@]}" >"$work/lintian.log" 2>&1
cat "$work/lintian.log"
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"

# ---- Contents: the packages hold what make install installs -------------------------
for component in benchware libnkdsp1-1 libnkdsp1-dev; do
  DESTDIR=$work/installed cmake --install "$build" --prefix /usr --component "$component" >/dev/null ||
    die "installing $component"
done
(cd "$work/installed" && find . ! -type d | sed 's|^\.||' | sort) >"$work/installed.list"
for deb in "${debs[@]}"; do dpkg-deb --fsys-tarfile "$deb" | tar -t; done | grep -v '/$' | sed 's|^\.||' | sort >"$work/packaged.list"
if ! diff -u "$work/installed.list" "$work/packaged.list" >"$work/contents.diff"; then
  fail "the packages do not hold what make install installs (- installed only, + packaged only):"
  cat "$work/contents.diff"
fi

# ---- Control data --------------------------------------------------------------------
field() { dpkg-deb -f "$1" "$2"; }
depends=$(field "${debs[0]}" Depends)
for want in "libnkdsp1-1 (= $version)" qt6-qpa-plugins libqt6core6 libqt6widgets6 libftdi1-2 libc6; do
  [[ $depends == *"$want"* ]] || fail "benchware does not depend on $want: $depends"
done
[[ $(field "${debs[2]}" Depends) == *"libnkdsp1-1 (= $version)"* ]] || fail "libnkdsp1-dev does not depend on the library"
shlibs=$(dpkg-deb --ctrl-tarfile "${debs[1]}" | tar -xO ./shlibs 2>/dev/null)
[ "$shlibs" = "libNKDsp1 1 libnkdsp1-1 (>= $version)" ] || fail "libnkdsp1-1's shlibs: $shlibs"
prefix_line=$(dpkg-deb --fsys-tarfile "${debs[2]}" | tar -xO --wildcards '*/pkgconfig/nkdsp1.pc' | head -1)
[ "$prefix_line" = "prefix=/usr" ] || fail "the packaged nkdsp1.pc says $prefix_line"

# ---- apt takes them: every dependency resolves on this Debian --------------------------
apt-get install --simulate --no-install-recommends "${debs[@]}" >"$work/apt.log" 2>&1 ||
  fail "apt-get would not install the packages: $(cat "$work/apt.log")"

finish
