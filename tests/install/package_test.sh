#!/usr/bin/env bash
# The Debian package, made by CPack from the build into a temporary folder:
# its control fields, its contents (dpkg-deb -c), the unpacked tree running,
# and, where they are installed, lintian (no errors), desktop-file-validate
# and appstreamcli (no network).
# Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) \
  || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb="$tmp/out/vis-ondrel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$tmp/out")"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vis-ondrel ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version)"
for lib in libc6 libsdl2 libsndfile1 libpulse0 libfftw3 libpng16; do
  field Depends | grep -q "$lib" || fail "Depends (from the shared libraries) lacks $lib: $(field Depends)"
done
field Depends | grep -qv 'glide\|win32' || fail "a private library is a dependency: $(field Depends)"
for p in ffmpeg pulseaudio; do field Recommends | grep -q "$p" || fail "Recommends lacks $p"; done
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"

dpkg-deb -c "$deb" | awk '{print $1, $6}' >"$tmp/contents"
expect() { grep -qE "^$1 \./usr/$2\$" "$tmp/contents" || fail "the package lacks $2 ($1)"; }
expect '-rwxr-xr-x' bin/vishost
expect '-rwxr-xr-x' bin/bxo-dump
for f in vis_ondrel.so libglide2x.so libwin32.so ondrel.bxo walls.bxo ondrel.tab chrome.pcx portal.bmp; do
  expect '-rw-r--r--' "lib/vis_ondrel/$f"
done
expect '-rw-r--r--' share/applications/example.brelvix.vis_ondrel.desktop
expect '-rw-r--r--' share/metainfo/example.brelvix.vis_ondrel.metainfo.xml
expect '-rw-r--r--' share/icons/hicolor/scalable/apps/example.brelvix.vis_ondrel.svg
expect '-rw-r--r--' share/icons/hicolor/256x256/apps/example.brelvix.vis_ondrel.png
expect '-rw-r--r--' share/man/man1/vishost.1.gz
expect '-rw-r--r--' share/bash-completion/completions/vishost
expect '-rw-r--r--' share/doc/vis-ondrel/copyright
expect '-rw-r--r--' share/doc/vis-ondrel/changelog.gz
! grep -q 'include/' "$tmp/contents" || fail "the Glide headers are in the package"

# The unpacked package: the man page reads, the entries name the program, and
# vishost renders a still from elsewhere.
dpkg-deb -x "$deb" "$tmp/unpacked"
usr="$tmp/unpacked/usr"
zcat "$usr/share/man/man1/vishost.1.gz" | grep -qF -- '\-\-still' || fail "the man page lacks --still"
zcat "$usr/share/doc/vis-ondrel/changelog.gz" | head -1 | grep -qF "($version)" || fail "the changelog's top entry is not $version"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/example.brelvix.vis_ondrel.metainfo.xml" \
  || fail "the metainfo's releases lack $version"
# The metainfo's screenshot is the picture the build rendered, at its size.
shot="$build/share/screenshots/vis_ondrel.png"
[ -s "$shot" ] || fail "the build rendered no screenshot"
size="$(file "$shot" | grep -o '[0-9]* x [0-9]*' | tr -d ' ')"
grep -q "width=\"${size%x*}\" height=\"${size#*x}\">https://.*/vis_ondrel.png<" \
  "$usr/share/metainfo/example.brelvix.vis_ondrel.metainfo.xml" || fail "the metainfo's screenshot is not the $size picture"
for exec in 'Exec=vishost %F' 'Exec=vishost --capture'; do
  grep -qx "$exec" "$usr/share/applications/example.brelvix.vis_ondrel.desktop" || fail "no $exec in the desktop entry"
done
mkdir "$tmp/work"
(cd "$tmp/work" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/work" "$usr/bin/vishost" --quiet --still 10:still.png) \
  || fail "the unpacked vishost does not render"
[ -s "$tmp/work/still.png" ] || fail "the unpacked vishost wrote no still"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/example.brelvix.vis_ondrel.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$usr/share/metainfo/example.brelvix.vis_ondrel.metainfo.xml" || fail "appstreamcli validate"
fi
if command -v lintian >/dev/null; then
  # Lintian leaves a database file of its own in the temporary folder: it
  # goes into this test's, which is removed at the end.
  TMPDIR="$tmp" lintian --allow-root "$deb" >"$tmp/lintian.log" 2>&1 || true
  cat "$tmp/lintian.log"
  ! grep -q '^E: ' "$tmp/lintian.log" || fail "lintian reports errors"
fi
echo "package test passed"
