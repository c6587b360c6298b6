#!/usr/bin/env bash
# vishost's bash completion as the build writes it from the option table: a
# table of command lines (the last word is being completed) and replies they
# must (+) or must not (-) offer.
# Usage: completion_test.sh BUILD_DIR
set -euo pipefail
build="$(realpath "$1")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/songs folder"
touch "$tmp/a.flac" "$tmp/b.MP3" "$tmp/with space.ogg" "$tmp/notes.txt" "$tmp/vis_other.so"
cd "$tmp"
export PATH="$build/bin:$PATH"
# shellcheck source=/dev/null
source "$build/share/bash-completion/vishost"

failed=0
check() {  # check "WORDS..." +reply -reply ...
  local -a words
  read -r -a words <<<"$1"
  [[ "$1" == *" " ]] && words+=("")
  shift
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  _vishost
  local want got
  for want in "$@"; do
    got=no
    for r in "${COMPREPLY[@]}"; do [ "$r" = "${want:1}" ] && got=yes; done
    if { [ "${want:0:1}" = + ] && [ $got = no ]; } || { [ "${want:0:1}" = - ] && [ $got = yes ]; }; then
      echo "FAILED: '${COMP_WORDS[*]}' ${want:0:1}offers '${want:1}'; got: ${COMPREPLY[*]}"
      failed=1
    fi
  done
}
check "vishost --vi"                 +--video-preset +--vis-dump ---verbose
check "vishost --"                   +--still +--capture +--help +--scale +--plugin
check "vishost "                     +a.flac +b.MP3 "+with space.ogg" "+songs folder" -notes.txt
check "vishost --audio "             +a.flac +notes.txt "+songs folder"
check "vishost --settings "          +notes.txt
check "vishost --video-preset s"     +superfast +slow -ultrafast
check "vishost --fps "               -a.flac -notes.txt
check "vishost --window-size "       -a.flac
check "vishost --output "            +notes.txt +a.flac
check "vishost --plugin "            +vis_other.so
check "vishost --fps=3"              -a.flac -notes.txt
check "vishost -"                    +-h +--help +--window-size
check "vishost --still 10:x.png --"  +--output
# Every option --help lists is offered.
mapfile -t listed < <("$build/bin/vishost" --help | sed -n 's/^  \(-[a-zA-Z], \)\{0,1\}\(--[a-z0-9-]*\).*/\2/p')
[ "${#listed[@]}" -gt 20 ] || { echo "FAILED: --help lists ${#listed[@]} options"; failed=1; }
check "vishost -" "${listed[@]/#/+}"
[ $failed -eq 0 ] && echo "completion test passed"
exit $failed
