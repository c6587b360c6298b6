# wine_prefix.sh: sourced by the scripts that run Wine in a prefix of their
# own (tools/test.sh, tests/windows/winhost_test.sh).
#
# wine_prefix_end PREFIX: ends the prefix's wineserver and removes the socket
# folder Wine made for it in the temporary folder (named by the prefix's
# device and inode, in hex), and the folder around that when it is left
# empty. The prefix itself stays for the caller to remove.
wine_prefix_end() {
  local prefix="$1" server d
  [ -d "$prefix" ] || return 0
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
  server="$(printf 'server-%x-%x' $(stat -c '%d %i' "$prefix"))"
  for d in "${TMPDIR:-/tmp}"/wine-* "${TMPDIR:-/tmp}/.wine-$(id -u)"; do
    [ -d "$d/$server" ] || continue
    rm -rf "${d:?}/$server"
    rmdir "$d" 2>/dev/null || true
  done
}
