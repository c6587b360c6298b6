#!/usr/bin/env bash
# The Windows build under Wine: the plug-in loaded by winhost through the
# real Windows loader, its window, settings file, Escape, a second Init,
# FreeLibrary, its fatal error box, frames compared with the native build's,
# and the export and import tables of both DLLs.
#
# usage: winhost_test.sh CASE STAGE NATIVE_BIN OBJDUMP [REFERENCE_LIST]
#   STAGE       the Windows build's winamp/ folder (winhost.exe, glide2x.dll,
#               Plugins/vis_ondrel.dll and the model files)
#   NATIVE_BIN  the native build's bin/ folder (vishost, for the data and the
#               native frames)
# Wine: WINEPREFIX names a prepared prefix to share (tools/test.sh makes one);
# without it the case makes a throw-away prefix of its own. DISPLAY must name
# an X server (tools/test.sh runs the tests under xvfb-run).
set -euo pipefail
CASE="$1" STAGE="$2" NATIVE="$3" OBJDUMP="$4" REFERENCE="${5:-}"

WORK="$(mktemp -d)"
own_prefix=""
cleanup() {
    if [ -n "$own_prefix" ]; then WINEPREFIX="$own_prefix" wineserver -k 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ] && [ "$CASE" != exports ]; then
    own_prefix="$WORK/prefix"
    export WINEPREFIX="$own_prefix"
fi

# A fresh copy of the staged folder, so a case may change its files.
HOME_DIR="$WORK/winamp"
cp -r "$STAGE" "$HOME_DIR"
PLUGIN_DIR="$HOME_DIR/Plugins"

# Unix path -> the same file on Wine's Z: drive, with backslashes.
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }

# Runs winhost with the staged plug-in; its output (without CRs) in $WORK/out.
status=0
winhost() {
    status=0
    wine "$HOME_DIR/winhost.exe" --plugin "$(winpath "$PLUGIN_DIR/vis_ondrel.dll")" "$@" </dev/null \
        >"$WORK/out.raw" 2>"$WORK/err" || status=$?
    tr -d '\r' <"$WORK/out.raw" >"$WORK/out"
}
expect() {
    grep -qxF -- "$1" "$WORK/out" || { cat "$WORK/out" "$WORK/err"; fail "no line \"$1\""; }
}

# Data for the frames from the native host: the demo song at 40 frames a second.
make_dump() {
    "$NATIVE/vishost" --frames "$1" --fps 40 --vis-dump "$WORK/dump.bin" "${@:2}" >/dev/null 2>"$WORK/native.err" ||
        { cat "$WORK/native.err"; fail "vishost could not write the data"; }
}

case "$CASE" in
load)
    winhost --list
    [ "$status" -eq 0 ] || fail "winhost --list exited with $status"
    expect 'plugin: "Brelvix 3Dfx Ondrel"'
    expect 'modules: 1'
    expect 'module 0: "3Dfx Ondrel"'
    expect 'freelibrary: ok'
    ;;
config)
    # Config on the host's main thread: its box, owned by the host's window.
    winhost --config --msgbox-log "$(winpath "$WORK/boxes.log")"
    [ "$status" -eq 0 ] || { cat "$WORK/out" "$WORK/err"; fail "winhost exited with $status"; }
    expect 'config: called'
    expect 'freelibrary: ok'
    tr -d '\r' <"$WORK/boxes.log" >"$WORK/boxes"
    [ "$(wc -l <"$WORK/boxes")" -eq 1 ] && grep -q '^Configuration: .*\\n' "$WORK/boxes" ||
        { cat "$WORK/boxes"; fail "no two-line box with the caption Configuration"; }
    ;;
settings)
    # Fresh folder: the window opens at 50,50 with a client area of 288 x 256;
    # moved, Quit writes plugin.ini beside the DLL; the second Init in the same
    # process and a new process both read it back.
    make_dump 12
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay --move-at 4:123,77 --runs 2
    [ "$status" -eq 0 ] || { cat "$WORK/out"; fail "winhost exited with $status"; }
    grep -q '^run 1 window: "3Dfx Ondrel" at 50,50 outer [0-9]*x[0-9]* client 288x256$' "$WORK/out" ||
        { cat "$WORK/out"; fail "the window is not at 50,50 with a 288 x 256 client area"; }
    grep -q '^run 1 window at quit: "3Dfx Ondrel" at 123,77 ' "$WORK/out" || { cat "$WORK/out"; fail "not moved"; }
    grep -q '^run 2 window: "3Dfx Ondrel" at 123,77 ' "$WORK/out" || { cat "$WORK/out"; fail "second Init"; }
    expect 'run 2 frames: 12'
    # The card's screen is a window of the board's own, 640 x 480 inside.
    grep -q '^run 2 other window: ".*" at -\?[0-9]*,-\?[0-9]* outer [0-9]*x[0-9]* client 640x480$' "$WORK/out" ||
        { cat "$WORK/out"; fail "no 640 x 480 screen window of the card"; }
    expect 'freelibrary: ok'
    tr -d '\r' <"$PLUGIN_DIR/plugin.ini" >"$WORK/ini"
    grep -qx '\[3Dfx Ondrel\]' "$WORK/ini" && grep -qx 'Screen_x=123' "$WORK/ini" && grep -qx 'Screen_y=77' "$WORK/ini" ||
        { cat "$PLUGIN_DIR/plugin.ini"; fail "plugin.ini does not hold the moved position"; }
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay --frames 1
    grep -q '^run 1 window: "3Dfx Ondrel" at 123,77 ' "$WORK/out" || { cat "$WORK/out"; fail "new process"; }
    ;;
escape)
    # Frames paced by delayMs, as in Winamp. Escape before frame 5 of 40 ends
    # the run through the plug-in's window
    # (WM_CLOSE, WM_DESTROY, WM_QUIT); the key release reaches the host's
    # window; a second run after Quit works; FreeLibrary returns.
    make_dump 40
    winhost --dump "$(winpath "$WORK/dump.bin")" --escape-at 5 --runs 2
    [ "$status" -eq 0 ] || { cat "$WORK/out"; fail "winhost exited with $status"; }
    for run in 1 2; do
        expect "run $run init: 0"
        expect "run $run frames: 5"
        expect "run $run ended: WM_QUIT (0)"
        expect "run $run window at quit: none"
    done
    expect 'host key releases: 2'
    expect 'freelibrary: ok'
    ;;
pixels)
    # The same data through the Windows build and the native build: the
    # frames' share of identical pixels.
    frames=(0 20 40 80 119)
    stills=()
    picks=()
    for f in "${frames[@]}"; do
        stills+=(--still "$f:$WORK/native-$f.png")
        picks+=(--frame "$f:$(winpath "$WORK/win-$f.ppm")")
    done
    make_dump 120 "${stills[@]}"
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay "${picks[@]}"
    [ "$status" -eq 0 ] || { cat "$WORK/out" "$WORK/err"; fail "winhost exited with $status"; }
    total=0 differ=0
    for f in "${frames[@]}"; do
        [ -s "$WORK/win-$f.ppm" ] || { cat "$WORK/out"; fail "frame $f not written"; }
        d="$(compare -metric AE "$WORK/native-$f.png" "$WORK/win-$f.ppm" null: 2>&1 || true)"
        [[ "$d" =~ ^[0-9]+$ ]] || fail "frame $f cannot be compared: $d"
        size="$(identify -format '%w %h' "$WORK/win-$f.ppm")"
        n=$(( ${size% *} * ${size#* } ))
        echo "frame $f: $d of $n pixels differ"
        total=$((total + n)) differ=$((differ + d))
    done
    # The pictures move: the first and the last frame are not the same.
    d="$(compare -metric AE "$WORK/win-0.ppm" "$WORK/win-119.ppm" null: 2>&1 || true)"
    [ "${d:-0}" -gt 1000 ] || fail "frames 0 and 119 are (nearly) the same picture ($d pixels differ)"
    same=$((total - differ))
    echo "identical pixels: $same of $total ($(awk -v s=$same -v t=$total 'BEGIN{printf "%.4f", 100*s/t}')%)"
    # Both builds round float and double alike (SSE2); the C library's sin
    # and cos may differ in the last bit, which may move a pixel now and then.
    [ $((differ * 1000)) -le "$total" ] || fail "more than 0.1% of the pixels differ"
    ;;
missing-walls|damaged-walls|empty-walls|missing-ondrel)
    # A model file missing, not a model file, or empty: the message box of
    # the scene's set-up, then the process ends with exit code 1.
    model="${CASE#*-}.bxo"
    case "$CASE" in
        missing-*) rm "$PLUGIN_DIR/$model" ;;
        damaged-*) printf 'not a model file at all, just some text\n' >"$PLUGIN_DIR/$model" ;;
        empty-*) : >"$PLUGIN_DIR/$model" ;;
    esac
    make_dump 4
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay --msgbox-log "$(winpath "$WORK/boxes.log")"
    [ "$status" -eq 1 ] || { cat "$WORK/out" "$WORK/err"; fail "exit status $status, not 1"; }
    tr -d '\r' <"$WORK/boxes.log" >"$WORK/boxes"
    [ "$(wc -l <"$WORK/boxes")" -eq 1 ] || { cat "$WORK/boxes"; fail "not exactly one message box"; }
    grep -q ": Cannot find the $model file\$" "$WORK/boxes" || { cat "$WORK/boxes"; fail "wrong message box"; }
    grep -q '^run 1 init' "$WORK/out" && fail "Init returned after the fatal error"
    true
    ;;
exports)
    dump() { "$OBJDUMP" -p "$1"; }
    exports() { dump "$1" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^\t\[/{print $3} t&&/^$/{t=0}'; }
    dlls() { dump "$1" | awk '/DLL Name:/{print tolower($3)}' | sort -u; }
    imports_from() {
        dump "$1" | awk -v dll="$2" '/DLL Name:/{t=(tolower($3)==dll);next} t&&/^\t[0-9a-f]+\t/{print $3} t&&/^$/{t=0}'
    }
    plugin="$PLUGIN_DIR/vis_ondrel.dll" glide="$HOME_DIR/glide2x.dll"
    [ "$(exports "$plugin")" = winampVisGetHeader ] || { exports "$plugin"; fail "vis_ondrel.dll exports more"; }
    # No run-time DLLs beyond Windows' own (and glide2x.dll for the plug-in;
    # the API set of WaitOnAddress, Windows 8 and later, for the board).
    for f in "$plugin" "$glide" "$HOME_DIR/winhost.exe"; do
        for d in $(dlls "$f"); do
            case "$d" in kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|glide2x.dll|api-ms-win-core-synch-l1-2-0.dll) ;;
                *) fail "$(basename "$f") needs $d" ;;
            esac
        done
    done
    [ "$(dlls "$glide" | grep -c glide2x)" -eq 0 ] || fail "glide2x.dll imports itself"
    exports "$glide" >"$WORK/glide.exports"
    imports_from "$plugin" glide2x.dll >"$WORK/plugin.imports"
    [ -s "$WORK/plugin.imports" ] || fail "vis_ondrel.dll imports nothing from glide2x.dll"
    while read -r name; do
        [[ "$name" =~ ^_[A-Za-z0-9]+@[0-9]+$ ]] || fail "vis_ondrel.dll imports $name, not a __stdcall Glide name"
        grep -qxF "$name" "$REFERENCE" || fail "vis_ondrel.dll imports $name, which no Glide 2.x glide2x.dll exports"
        grep -qxF "$name" "$WORK/glide.exports" || fail "glide2x.dll does not export $name"
    done <"$WORK/plugin.imports"
    # Every Glide export under the Glide 2.x name (with its argument bytes)
    # and again without the underscore; the host extension undecorated.
    n=0
    while read -r name; do
        case "$name" in
            _*) grep -qxF "$name" "$REFERENCE" || fail "glide2x.dll exports $name: not a Glide 2.x name"
                grep -qxF "${name#_}" "$WORK/glide.exports" || fail "no ${name#_} beside $name"
                n=$((n + 1)) ;;
            GH_*) ;;
            *@*) grep -qxF "_$name" "$WORK/glide.exports" || fail "$name without _$name" ;;
            *) fail "glide2x.dll exports $name" ;;
        esac
    done <"$WORK/glide.exports"
    for name in GH_CopyBuffer GH_SetPresenter GH_GetConfig GH_SetConfig; do
        grep -qxF "$name" "$WORK/glide.exports" || fail "glide2x.dll does not export $name"
    done
    echo "glide2x.dll: $n Glide entry points, vis_ondrel.dll imports $(wc -l <"$WORK/plugin.imports") of them"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo "ok: $CASE"
