#!/usr/bin/env bash
# An install into a temporary DESTDIR: the layout of both components, relative
# run-time paths only, and an installed vishost that renders from another
# folder (also after the tree is moved) without writing under its prefix.
# Usage: install_test.sh BUILD_DIR [C_COMPILER [FLAGS]] (the build's own, so a
# sanitizer build's library links)
set -euo pipefail
build="$1"
cc="${2:-cc}"
read -r -a cflags <<<"${3:-}"
tmp="$(mktemp -d)"
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr --component runtime >/dev/null
DESTDIR="$tmp/dev" cmake --install "$build" --prefix /usr --component glide-dev >/dev/null
root="$tmp/root/usr"
plugindir="$(cd "$root" && find lib* -type d -name vis_ondrel | head -1)"
[ -n "$plugindir" ] || fail "no private folder lib/vis_ondrel"
for f in bin/vishost bin/bxo-dump \
         "$plugindir"/{vis_ondrel.so,vis_ondrel.installed,libglide2x.so,libwin32.so,ondrel.bxo,walls.bxo,chrome.pcx,lattice.pcx,tunnel.pcx,portal.bmp,halo.bmp,ondrel.tab} \
         share/applications/example.brelvix.vis_ondrel.desktop share/metainfo/example.brelvix.vis_ondrel.metainfo.xml \
         share/icons/hicolor/scalable/apps/example.brelvix.vis_ondrel.svg \
         share/icons/hicolor/48x48/apps/example.brelvix.vis_ondrel.png \
         share/man/man1/vishost.1.gz share/man/man1/bxo-dump.1.gz share/bash-completion/completions/vishost \
         share/doc/vis-ondrel/copyright share/doc/vis-ondrel/changelog.gz; do
  [ -f "$root/$f" ] || fail "runtime component lacks $f"
done
[ ! -e "$root/include" ] || fail "the Glide headers belong to the glide-dev component"
for f in include/glide2x/glide.h include/glide2x/glide_host.h; do
  [ -f "$tmp/dev/usr/$f" ] || fail "glide-dev component lacks $f"
done
[ -n "$(find "$tmp/dev/usr" -name libglide2x.so -path '*/lib*' ! -path '*vis_ondrel*')" ] || fail "glide-dev lacks libglide2x.so"

# Run-time search paths: relative to the file, never into the build tree.
for f in "$root/bin/vishost" "$root/$plugindir"/*.so; do
  paths="$(readelf -d "$f" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')"
  case "$paths" in *"$build"*|/*) fail "$f searches $paths" ;; esac
done

# A Glide program builds against the glide-dev component through pkg-config.
cat >"$tmp/probe.c" <<'C'
#include <glide.h>
int main(void) { GrHwConfiguration hw; grGlideInit(); return grSstQueryHardware(&hw) ? 0 : 1; }
C
pc="$(find "$tmp/dev" -name glide2x.pc)"
[ -n "$pc" ] || fail "no glide2x.pc"
if command -v pkg-config >/dev/null; then
  "$cc" "${cflags[@]}" "$tmp/probe.c" -o "$tmp/probe" $(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --cflags --libs glide2x) \
    -Wl,-rpath,"$(dirname "$(dirname "$pc")")" || fail "a Glide program does not build against glide2x.pc"
  "$tmp/probe" || fail "the Glide program found no board"
fi

# vishost from another folder, with a fresh home, as a user who cannot write
# the installed tree (as on a real system): it finds its plug-in by itself,
# writes the still where it was asked to, nothing under the prefix, and the
# plug-in's settings in the user's configuration folder. Root
# runs it as nobody; anyone else on a tree made read-only.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$tmp"
  "${as_user[@]}" test -x "$tmp" 2>/dev/null || fail "cannot run a program as nobody here (setpriv, util-linux)"
fi
snapshot() { (cd "$1" && find . \( -type d -printf '%p/\n' \) -o -printf '%p %s %T@\n' | sort); }
run_from_elsewhere() {
  local prefix="$1" work="$tmp/work"
  rm -rf "$work" && mkdir -p "$work/home"
  if [ ${#as_user[@]} -gt 0 ]; then chown -R 65534:65534 "$work"; else chmod -R a-w "$prefix"; fi
  snapshot "$prefix" >"$tmp/before"
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
     "${as_user[@]}" "$prefix/bin/vishost" --quiet --still 30:still.png) || fail "$prefix/bin/vishost did not render"
  [ -s "$work/still.png" ] || fail "no still in the working folder"
  snapshot "$prefix" >"$tmp/after"
  [ ${#as_user[@]} -gt 0 ] || chmod -R u+w "$prefix"
  diff "$tmp/before" "$tmp/after" >&2 || fail "vishost wrote under its prefix"
  grep -q '^Screen_x=' "$work/home/.config/vis_ondrel/plugin.ini" \
    || fail "the plug-in kept no settings in \$XDG_CONFIG_HOME/vis_ondrel/plugin.ini"
}
run_from_elsewhere "$root"
# Root may write the installed tree, yet the installed copy's mark keeps it out.
if [ ${#as_user[@]} -gt 0 ]; then
  saved_user=("${as_user[@]}")
  as_user=(env)
  run_from_elsewhere "$root"
  as_user=("${saved_user[@]}")
fi
# Relocatable: the same tree moved elsewhere still runs.
mv "$tmp/root/usr" "$tmp/moved"
run_from_elsewhere "$tmp/moved"
echo "install test passed"
