#!/usr/bin/env bash
# The Windows build under Wine: the plug-in loaded by winhost through the
# real Windows loader, its window, settings file, Escape, a second Init,
# FreeLibrary, its fatal error box, frames compared with the native build's,
# the export and import tables of both DLLs, and their imports against
# tools/windows_imports.txt.
#
# usage: winhost_test.sh CASE STAGE NATIVE_BIN OBJDUMP [REFERENCE_LIST [FAULT_PLUGIN]]
#   STAGE       the Windows build's winamp/ folder (winhost.exe, glide2x.dll,
#               Plugins/vis_ondrel.dll and the model files)
#   NATIVE_BIN  the native build's bin/ folder (vishost, for the data and the
#               native frames)
# Wine: WINEPREFIX names a prepared prefix to share (tools/test.sh makes one);
# without it the case makes a throw-away prefix of its own. FAULT_PLUGIN:
# fault_vis.dll, a plug-in that faults where FAULT_IN says. DISPLAY must name
# an X server (tools/test.sh runs the tests under xvfb-run).
set -euo pipefail
CASE="$1" STAGE="$2" NATIVE="$3" OBJDUMP="$4" REFERENCE="${5:-}" FAULT_PLUGIN="${6:-}"

WORK="$(mktemp -d)"
own_prefix=""
source "$(dirname "$0")/../../tools/wine_prefix.sh"
cleanup() {
    chmod -R u+w "$WORK" 2>/dev/null || true
    # The case's own prefix: its server ended and its socket folder removed.
    if [ -n "$own_prefix" ]; then wine_prefix_end "$own_prefix"; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The unwritable-folder case needs a Wine server of its own: the server
# opens the files, so it must run with the rights the case gives winhost.
if [ "$CASE" = unwritable ]; then unset WINEPREFIX; fi
if [ -z "${WINEPREFIX:-}" ] && [ "$CASE" != exports ] && [ "$CASE" != imports ]; then
    own_prefix="$WORK/prefix"
    export WINEPREFIX="$own_prefix"
fi
# A prefix of the case's own is set up as tools/test.sh sets up the shared
# one: no window manager to wait for when windows close (Wine waits 2 s for
# one otherwise). Run with the case's rights, so the server it starts has them.
own_prefix_setup() {
    [ -n "$own_prefix" ] || return 0
    "$@" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
}

# A fresh copy of the staged folder, so a case may change its files.
HOME_DIR="$WORK/winamp"
cp -r "$STAGE" "$HOME_DIR"
PLUGIN_DIR="$HOME_DIR/Plugins"
# A settings file someone's run left in the staged folder is not the case's.
rm -f "$PLUGIN_DIR/plugin.ini"

# Unix path -> the same file on Wine's Z: drive, with backslashes.
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }

# Runs winhost with the staged plug-in; its output (without CRs) in $WORK/out.
# Every message box is checked: one not named with --expect-box fails the run.
status=0
winhost() {
    status=0
    wine "$HOME_DIR/winhost.exe" --plugin "$(winpath "$PLUGIN_DIR/vis_ondrel.dll")" --check-boxes "$@" </dev/null \
        >"$WORK/out.raw" 2>"$WORK/err" || status=$?
    tr -d '\r' <"$WORK/out.raw" >"$WORK/out"
}
expect() {
    grep -qxF -- "$1" "$WORK/out" || { cat "$WORK/out" "$WORK/err"; fail "no line \"$1\""; }
}
expect_status() {
    [ "$status" -eq "$1" ] || { cat "$WORK/out" "$WORK/err"; fail "winhost exited with $status, not $1"; }
    expect 'host: alive'
}
# A failed start: exactly one message box, holding TEXT, owned by the host's
# window with no card's screen in front of it; Init answered 1, the DLL was
# freed and the host lives on.
expect_failed_start() {
    expect_status 1
    [ "$(grep -c '^message box: ' "$WORK/out")" -eq 1 ] || { cat "$WORK/out"; fail "not exactly one message box"; }
    grep -q "^message box: .*$1" "$WORK/out" || { cat "$WORK/out"; fail "no message box with \"$1\""; }
    grep -q '^message box owner: host window; card window: \(none\|behind it\)$' "$WORK/out" ||
        { cat "$WORK/out"; fail "the box is not the host window's, in front of the card's screen"; }
    expect 'run 1 init: 1'
    expect 'run 1 freelibrary: vis thread'
    expect 'run 1 unloaded: yes'
}

# Data for the frames from the native host: the demo song at 40 frames a second.
make_dump() {
    "$NATIVE/vishost" --frames "$1" --fps 40 --vis-dump "$WORK/dump.bin" "${@:2}" >/dev/null 2>"$WORK/native.err" ||
        { cat "$WORK/native.err"; fail "vishost could not write the data"; }
}

[ "$CASE" = unwritable ] || own_prefix_setup

case "$CASE" in
load)
    winhost --list
    expect_status 0
    expect 'plugin: "Brelvix 3Dfx Ondrel"'
    expect 'modules: 1'
    expect 'module 0: "3Dfx Ondrel"'
    expect 'freelibrary: ok'
    ;;
config)
    # Config on the host's main thread: its box, owned by the host's window.
    winhost --config --expect-box 'Configuration: '
    expect_status 0
    expect 'config: called'
    [ "$(grep -c '^message box: Configuration: .*\\n' "$WORK/out")" -eq 1 ] ||
        { cat "$WORK/out"; fail "no one two-line box with the caption Configuration"; }
    expect 'message box owner: host window; card window: none'
    ;;
config-running)
    # Winamp's preferences page while the plug-in runs: the DLL loaded again
    # on the main thread, Config, FreeLibrary; the running plug-in goes on.
    make_dump 40
    winhost --dump "$(winpath "$WORK/dump.bin")" --config-at 10 --expect-box 'Configuration: '
    expect_status 0
    expect 'config: called'
    expect 'run 1 frames: 40'
    expect 'run 1 ended: stopped by host'
    expect 'run 1 unloaded: yes'
    ;;
settings)
    # Fresh folder: the window opens at 50,50 with a client area of 288 x 256;
    # moved, Quit writes plugin.ini beside the DLL; the second Init in the same
    # process and a new process both read it back.
    make_dump 12
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay --move-at 4:123,77 --runs 2
    expect_status 0
    grep -q '^run 1 window: "3Dfx Ondrel" at 50,50 outer [0-9]*x[0-9]* client 288x256$' "$WORK/out" ||
        { cat "$WORK/out"; fail "the window is not at 50,50 with a 288 x 256 client area"; }
    grep -q '^run 1 window at quit: "3Dfx Ondrel" at 123,77 ' "$WORK/out" || { cat "$WORK/out"; fail "not moved"; }
    grep -q '^run 2 window: "3Dfx Ondrel" at 123,77 ' "$WORK/out" || { cat "$WORK/out"; fail "second Init"; }
    expect 'run 2 frames: 12'
    # The card's screen is a window of the board's own, 640 x 480 inside.
    grep -q '^run 2 other window: ".*" at -\?[0-9]*,-\?[0-9]* outer [0-9]*x[0-9]* client 640x480$' "$WORK/out" ||
        { cat "$WORK/out"; fail "no 640 x 480 screen window of the card"; }
    expect 'run 2 unloaded: yes'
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
    expect_status 0
    for run in 1 2; do
        expect "run $run init: 0"
        expect "run $run frames: 5"
        expect "run $run ended: WM_QUIT (0)"
        expect "run $run window at quit: none"
        expect "run $run freelibrary: vis thread"
        expect "run $run unloaded: yes"
    done
    expect 'host key releases: 2'
    ;;
starts)
    # Ten starts and stops by the host, the DLL freed on the main thread
    # and loaded again for the next; each start draws its frames.
    make_dump 6
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay --frames 3 --runs 10
    expect_status 0
    for run in $(seq 1 10); do
        expect "run $run init: 0"
        expect "run $run frames: 3"
        expect "run $run ended: stopped by host"
        expect "run $run freelibrary: main thread"
        expect "run $run unloaded: yes"
    done
    ;;
stop-in-frame)
    # The host's stop arrives while a frame is drawn (a large internal
    # picture makes the frame long): the frame ends, then Quit, FreeLibrary.
    make_dump 20
    GH_SCALE=4 winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay --stop-in-frame 5
    expect_status 0
    expect 'run 1 stopped during frame: 5'
    expect 'run 1 frames: 6'
    expect 'run 1 ended: stopped by host'
    expect 'run 1 freelibrary: main thread'
    expect 'run 1 unloaded: yes'
    ;;
pause)
    # Paused for half a second after frame 5: no Render meanwhile, the
    # plug-in's window still served; then it plays on; the song stops after
    # frame 15: one frame of zeros, no more frames, and the host stops it.
    make_dump 40
    winhost --dump "$(winpath "$WORK/dump.bin")" --pause-at 5:500 --song-stop-at 15
    expect_status 0
    expect 'run 1 renders while paused: 0'
    grep -q '^run 1 frames: 1[5-9]$' "$WORK/out" || { cat "$WORK/out"; fail "not 15 to 19 frames before the stop"; }
    expect 'run 1 zero frames: 1'
    expect 'run 1 ended: stopped by host'
    ;;
twice)
    # Two starts at once: one runs, the other fails at once with its own
    # box (not behind the card's screen), which is left open for 3 s: the
    # host's stop of the running one is not held up by it.
    make_dump 20
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay --twice --frames 10 --expect-box 'is already running' \
        --answer-after 3000
    expect_status 1
    [ "$(grep -c '^message box: ' "$WORK/out")" -eq 1 ] || { cat "$WORK/out"; fail "not exactly one message box"; }
    grep -q '^message box owner: host window; card window: \(none\|behind it\)$' "$WORK/out" ||
        { cat "$WORK/out"; fail "the box is not the host window's, in front of the card's screen"; }
    [ "$(grep -cx 'run [12] init: 0' "$WORK/out")" -eq 1 ] && [ "$(grep -cx 'run [12] init: 1' "$WORK/out")" -eq 1 ] ||
        { cat "$WORK/out"; fail "not one start that runs and one that fails"; }
    grep -qx 'run [12] frames: 10' "$WORK/out" || { cat "$WORK/out"; fail "the running start did not draw"; }
    took="$(sed -n 's/^run [12] stop took: \([0-9]*\) ms$/\1/p' "$WORK/out")"
    [ -n "$took" ] && [ "$took" -lt 2000 ] || { cat "$WORK/out"; fail "the stop waited for the other start's box"; }
    expect 'run 1 unloaded: yes'
    ;;
faults)
    # A fault in the plug-in's Init or Render is a plug-in error the host
    # reports; the host lives on and frees the DLL.
    cp "$FAULT_PLUGIN" "$PLUGIN_DIR/fault_vis.dll"
    make_dump 10
    for where in init render; do
        status=0
        FAULT_IN=$where wine "$HOME_DIR/winhost.exe" --plugin "$(winpath "$PLUGIN_DIR/fault_vis.dll")" --check-boxes \
            --dump "$(winpath "$WORK/dump.bin")" --no-delay </dev/null >"$WORK/out.raw" 2>"$WORK/err" || status=$?
        tr -d '\r' <"$WORK/out.raw" >"$WORK/out"
        expect_status 1
        cap="$(tr '[:lower:]' '[:upper:]' <<<"${where:0:1}")${where:1}"
        grep -q "^run 1 error: plug-in error: exception 0xC0000005 at .* in $cap\$" "$WORK/out" ||
            { cat "$WORK/out" "$WORK/err"; fail "no plug-in error for the fault in $cap"; }
        expect 'run 1 unloaded: yes'
    done
    expect 'run 1 frames: 3'
    ;;
no-glide|not-glide|no-board|no-video-mode)
    # Set-up faults of the card: no glide2x.dll at all (the plug-in still
    # loads and lists), a glide2x.dll that is no Glide (some other DLL under
    # that name), one whose hardware query fails, one whose grSstWinOpen fails.
    make_dump 4
    case "$CASE" in
        no-glide) rm "$HOME_DIR/glide2x.dll"; text='glide2x.dll cannot be loaded'
            winhost --list
            expect_status 0
            expect 'modules: 1' ;;
        not-glide) cp "$FAULT_PLUGIN" "$HOME_DIR/glide2x.dll"; text='it is not a Glide 2.x glide2x.dll' ;;
        no-board) export GH_BOARD=0; text='No 3Dfx accelerator was found' ;;
        no-video-mode) export GH_REFUSE_WINOPEN=1; text='Cannot set video mode' ;;
    esac
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay --expect-box "$text"
    expect_failed_start "$text"
    [ "$CASE" != no-glide ] || grep -q "beside winamp.exe" "$WORK/out" || fail "the box does not say where to put it"
    ;;
off-screen)
    # A position saved off every monitor opens the window on the nearest one.
    printf '[3Dfx Ondrel]\r\nScreen_x=5000\r\nScreen_y=-3000\r\n' >"$PLUGIN_DIR/plugin.ini"
    make_dump 3
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay
    expect_status 0
    screen="$(sed -n 's/^host screen: //p' "$WORK/out")"
    line="$(grep '^run 1 window: ' "$WORK/out")" || { cat "$WORK/out"; fail "no window"; }
    [[ "$line" =~ at\ (-?[0-9]+),(-?[0-9]+)\ outer\ ([0-9]+)x([0-9]+) ]] || fail "no window position in: $line"
    x=${BASH_REMATCH[1]} y=${BASH_REMATCH[2]} w=${BASH_REMATCH[3]} h=${BASH_REMATCH[4]}
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "${screen%x*}" ] && [ $((y + h)) -le "${screen#*x}" ] ||
        fail "the window is not wholly on the $screen screen: $line"
    # The saved position comes back as the place the window was brought to.
    tr -d '\r' <"$PLUGIN_DIR/plugin.ini" | grep -qx "Screen_x=$x" || { cat "$PLUGIN_DIR/plugin.ini"; fail "not saved"; }
    ;;
pixels|pixels-basic|pixels-generic)
    # The same data through the Windows build and the native build: the
    # frames' share of identical pixels. The DLL draws with the span routines
    # the processor has (AVX2 where it can), with those of the basic
    # instruction set (SSE2, pixels-basic) or with the generic routine alone
    # (pixels-generic); the native build with its own choice.
    frames=(0 20 40 80 119)
    stills=()
    picks=()
    for f in "${frames[@]}"; do
        stills+=(--still "$f:$WORK/native-$f.png")
        picks+=(--frame "$f:$(winpath "$WORK/win-$f.ppm")")
    done
    make_dump 120 "${stills[@]}"
    case "$CASE" in
        pixels-basic) export GH_BASELINE_ISA=1 ;;
        pixels-generic) export GH_GENERIC_SPANS=1 ;;
    esac
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay "${picks[@]}"
    expect_status 0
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
    # the scene's set-up, then Init answers 1 and the host goes on.
    model="${CASE#*-}.bxo"
    case "$CASE" in
        missing-*) rm "$PLUGIN_DIR/$model" ;;
        damaged-*) printf 'not a model file at all, just some text\n' >"$PLUGIN_DIR/$model" ;;
        empty-*) : >"$PLUGIN_DIR/$model" ;;
    esac
    make_dump 4
    winhost --dump "$(winpath "$WORK/dump.bin")" --no-delay --expect-box "Cannot find the $model file"
    expect_failed_start "Error: Cannot find the $model file"
    ;;
unwritable)
    # A plug-in folder that takes no new files (Program Files without
    # administrator rights): plugin.ini goes to the folder the host names for
    # IPC_GETINIDIRECTORY, and the next start reads it from there. Root
    # writes anywhere, so as root winhost runs without the capabilities that
    # let it.
    chmod a-w "$PLUGIN_DIR"
    folder="$WORK/settings"
    mkdir -p "$folder"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv --bounding-set=-dac_override,-dac_read_search --)
    elif touch "$PLUGIN_DIR/probe" 2>/dev/null; then
        fail "cannot make a folder unwritable here"
    fi
    own_prefix_setup "${as_user[@]}"
    make_dump 8
    for run in 1 2; do
        status=0
        "${as_user[@]}" wine "$HOME_DIR/winhost.exe" --plugin "$(winpath "$PLUGIN_DIR/vis_ondrel.dll")" --check-boxes \
            --settings-folder "$(winpath "$folder")" --dump "$(winpath "$WORK/dump.bin")" --no-delay \
            $([ $run -eq 1 ] && echo --move-at 2:140,90) </dev/null >"$WORK/out.raw" 2>"$WORK/err" || status=$?
        tr -d '\r' <"$WORK/out.raw" >"$WORK/out"
        expect_status 0
        grep -q '^host settings folder questions: [1-9]' "$WORK/out" || { cat "$WORK/out"; fail "the host was not asked"; }
    done
    grep -q '^run 1 window: "3Dfx Ondrel" at 140,90 ' "$WORK/out" || { cat "$WORK/out"; fail "not read back"; }
    [ ! -e "$PLUGIN_DIR/plugin.ini" ] || { ls -la "$PLUGIN_DIR" "$folder"; cat "$WORK/out"; fail "plugin.ini was written into the unwritable folder"; }
    tr -d '\r' <"$folder/plugin.ini" | grep -qx 'Screen_x=140' || fail "plugin.ini is not in the host's settings folder"
    ;;
installer)
    # The installer, silent, into the Winamp folder the registry names (one
    # with a space), then its uninstaller: in place exactly the plug-in, its
    # files, glide2x.dll beside winamp.exe, the uninstaller and its
    # Add/Remove Programs entry; afterwards exactly what was there before.
    # A glide2x.dll already there (a wrapper's) is neither replaced nor removed.
    setup="$(ls "$STAGE"/../vis_ondrel-*-setup.exe 2>/dev/null | head -1)"
    [ -n "$setup" ] || fail "no installer beside $STAGE (cmake --build build-win32 --target package_win32)"
    amp="$WORK/My Winamp"
    mkdir -p "$amp"
    echo 'not really winamp' >"$amp/winamp.exe"
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vis_ondrel'
    reg() { wine reg "$@" </dev/null >/dev/null 2>&1; }
    reg add 'HKCU\Software\Winamp' /ve /d "$(winpath "$amp")" /f || fail "cannot name the Winamp folder in the registry"
    files() { (cd "$amp" && find . -type f | sort); }
    uninstall() {
        wine "$amp/Plugins/Uninstall vis_ondrel.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
        # It runs from a copy of itself that removes the original.
        for _ in $(seq 1 300); do [ -e "$amp/Plugins/Uninstall vis_ondrel.exe" ] || break; sleep 0.2; done
        for _ in $(seq 1 50); do reg query "$key" /reg:32 || break; sleep 0.2; done
    }
    for wrapper in no yes; do
        [ "$wrapper" = no ] || echo 'a Glide wrapper' >"$amp/glide2x.dll"
        before="$(files)"
        wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed"
        added="$(comm -13 <(echo "$before") <(files))"
        want="$(printf '%s\n' ./Plugins/README-vis_ondrel.txt './Plugins/Uninstall vis_ondrel.exe' \
            ./Plugins/{vis_ondrel.dll,ondrel.bxo,walls.bxo,chrome.pcx,lattice.pcx,tunnel.pcx,portal.bmp,halo.bmp,ondrel.tab} |
            sort)"
        [ "$wrapper" = yes ] || want="$(printf '%s\n%s\n' "$want" ./glide2x.dll | sort)"
        [ "$added" = "$want" ] || { echo "installed:"; echo "$added"; echo "wanted:"; echo "$want"; fail "install ($wrapper wrapper)"; }
        for f in Plugins/vis_ondrel.dll Plugins/walls.bxo glide2x.dll; do
            [ "$wrapper" = yes ] && [ "$f" = glide2x.dll ] && continue
            cmp -s "$amp/$f" "$STAGE/../package/$f" || fail "$f is not the package's"
        done
        [ "$wrapper" = no ] || grep -qx 'a Glide wrapper' "$amp/glide2x.dll" || fail "the wrapper's glide2x.dll was replaced"
        reg query "$key" /reg:32 || fail "no Add/Remove Programs entry"
        uninstall
        [ "$(files)" = "$before" ] || { files; fail "the uninstall left or took files ($wrapper wrapper)"; }
        [ "$wrapper" = yes ] || [ ! -d "$amp/Plugins" ] || fail "the Plugins folder the installer made is left"
        reg query "$key" /reg:32 && fail "the Add/Remove Programs entry is left"
    done
    reg delete 'HKCU\Software\Winamp' /f
    true
    ;;
exports|imports)
    dump() { "$OBJDUMP" -p "$1"; }
    exports() { dump "$1" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^\t\[/{print $3} t&&/^$/{t=0}'; }
    # "dll function" for every import.
    imports() { dump "$1" | awk '/DLL Name:/{d=tolower($3);next} d&&/^\t[0-9a-f]+\t/{print d, $NF} /^$/{d=""}' | sort -u; }
    plugin="$PLUGIN_DIR/vis_ondrel.dll" glide="$HOME_DIR/glide2x.dll"
    ;;&
exports)
    [ "$(exports "$plugin")" = winampVisGetHeader ] || { exports "$plugin"; fail "vis_ondrel.dll exports more"; }
    # No run-time DLLs beyond Windows' own; the plug-in binds glide2x.dll
    # when it starts, so it loads (and lists) without one.
    for f in "$plugin" "$glide" "$HOME_DIR/winhost.exe"; do
        for d in $(imports "$f" | cut -d' ' -f1 | sort -u); do
            case "$d" in kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll) ;;
                *) fail "$(basename "$f") imports $d" ;;
            esac
        done
    done
    exports "$glide" >"$WORK/glide.exports"
    # The entry points the plug-in binds: the names it looks up.
    strings -a "$plugin" | grep -E '^_g[ru][A-Za-z0-9]+@[0-9]+$' | sort -u >"$WORK/plugin.glide"
    [ -s "$WORK/plugin.glide" ] || fail "vis_ondrel.dll names no Glide entry point"
    while read -r name; do
        grep -qxF "$name" "$REFERENCE" || fail "vis_ondrel.dll binds $name, which no Glide 2.x glide2x.dll exports"
        grep -qxF "$name" "$WORK/glide.exports" || fail "glide2x.dll does not export $name"
    done <"$WORK/plugin.glide"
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
    echo "glide2x.dll: $n Glide entry points, vis_ondrel.dll binds $(wc -l <"$WORK/plugin.glide") of them"
    ;;
imports)
    # Every import is in the list with the oldest Windows that has it, none
    # newer than the DLL's own floor, which its PE header states.
    list="$(cd "$(dirname "$0")/../.." && pwd)/tools/windows_imports.txt"
    rank() {
        local i=0 v
        for v in 95 NT4 98 2000 XP Vista 7 8 10; do
            i=$((i + 1))
            [ "$v" = "$1" ] && { echo "$i"; return; }
        done
        echo 99
    }
    check() {  # FILE MODULE FLOOR VERSION
        local file="$1" module="$2" floor="$3" version="$4" dll fn row oldest
        for field in OSystem Subsystem; do
            v="$(dump "$file" | awk -v f="$field" '$1=="Major"f"Version"{a=$2} $1=="Minor"f"Version"{b=$2} END{print a"."b}')"
            [ "$v" = "$version" ] || fail "$module.dll: its PE header's $field version is $v, not $version"
        done
        while read -r dll fn; do
            row="$(awk -v d="$dll" -v f="$fn" '!/^#/ && $1==d && $2==f' "$list")"
            [ -n "$row" ] || fail "$module.dll imports $fn from $dll, which tools/windows_imports.txt does not list"
            [[ ",$(echo "$row" | awk '{print $4}')," == *",$module,"* ]] ||
                fail "tools/windows_imports.txt does not say that $module.dll imports $fn"
            oldest="$(echo "$row" | awk '{print $3}')"
            [ "$(rank "$oldest")" -le "$(rank "$floor")" ] ||
                fail "$module.dll imports $fn from $dll, which Windows has from $oldest on (newer than $floor)"
        done < <(imports "$file")
        # Listed for the module but no longer imported: the list says more than is so.
        awk -v m="$module" '!/^#/ && (","$4",") ~ (","m",") {print $1, $2}' "$list" | sort -u |
            comm -23 - <(imports "$file") | sed "s/^/note: $module.dll no longer imports /"
        echo "$module.dll: $(imports "$file" | wc -l) imports, none newer than Windows $floor; PE version $version"
    }
    check "$plugin" vis_ondrel XP 5.1
    check "$glide" glide2x 7 6.1
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo "ok: $CASE"
