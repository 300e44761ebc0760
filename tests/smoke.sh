#!/usr/bin/env bash
# Starts the real program as an X11 window under Xvfb and a window manager (openbox), opens and
# cancels Browse, types a log's path, presses Start and, in the summary, Open folder (the file
# manager is a stand-in xdg-open that notes what it was asked to open), opens the options and
# divides with a size limit, presses End, and checks
# that the program exits and leaves nothing in HOME; then starts it again and ends it with
# SIGTERM, which must leave nothing in the temporary folder either; on the way it divides a log
# handed over on the command line.
# Usage: smoke.sh SPLINTRA_BINARY [SCREENSHOT.png]
set -euo pipefail
binary=$1
shot=${2:-}
. "$(dirname "$0")/../scripts/window-steps.sh"

if [ -z "${SMOKE_INSIDE_X:-}" ]; then
    export SMOKE_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

home=$(mktemp -d)
runtime=$(mktemp -d)  # as a desktop session gives every program
tools=$(mktemp -d)
logs=$(mktemp -d)
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$home" "$runtime" "$tools" "$logs"' EXIT
mkdir "$home/tmp"
printf '#!/bin/sh\necho "$@" >> "%s/opened"\n' "$tools" > "$tools/xdg-open"
chmod +x "$tools/xdg-open"
printf 'log\r\n<EOH>\r\n<CALL:4>K001 <EOR>\r\n<CALL:4>K002 <EOR>\r\n' > "$logs/LOG.adi"

openbox --config-file /dev/null >/dev/null 2>&1 &
wm=$!
for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

start() {
    HOME=$home TMPDIR=$home/tmp XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME= XDG_DATA_HOME= \
        XDG_CACHE_HOME= XDG_CURRENT_DESKTOP= PATH="$tools:$PATH" QT_QPA_PLATFORM=xcb "$binary" "$@" &
    pid=$!
}
start

window=$(timeout 20 xdotool search --sync --name '^  Splintra$' | head -1)
echo "window $window: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')"
xwininfo -id "$window" | grep -q 'Width: 398' || { echo "FAIL: wrong width"; exit 1; }
xwininfo -id "$window" | grep -q 'Height: 125' || { echo "FAIL: wrong height"; exit 1; }
sleep 0.5
if [ -n "$shot" ] && command -v import >/dev/null; then import -window "$window" "$shot"; fi

# Browse, then cancel the file dialog with Escape. A click that arrives while the window manager is
# still settling the new window can be lost on a busy machine, so it is tried again.
dialog=
for _ in 1 2 3 4; do
    focus_window "$window"
    xdotool mousemove --window "$window" 340 28 click 1
    dialog=$(timeout 8 xdotool search --sync --onlyvisible --name '^(Open|Find).*' | head -1) || true
    [ -n "$dialog" ] && break
done
if [ -z "$dialog" ]; then echo "FAIL: no file dialog"; kill "$pid"; exit 1; fi
xdotool windowfocus --sync "$dialog" key Escape
for _ in $(seq 200); do xdotool search --onlyvisible --name '^(Open|Find).*' >/dev/null 2>&1 || break; sleep 0.1; done

# A path typed into the source box, Start with 1 record a file, then Open folder in the summary.
divide_in_window "$window" "$logs/LOG.adi" 1
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Information$' | head -1) || true
if [ -z "$box" ]; then echo "FAIL: no summary box"; kill "$pid"; exit 1; fi
xdotool windowfocus --sync "$box" key alt+o
for _ in $(seq 200); do [ -s "$tools/opened" ] && break; sleep 0.1; done
opened=$(cat "$tools/opened" 2>/dev/null || true)
[ "$opened" = "file://$logs" ] || { echo "FAIL: Open folder opened '$opened'"; kill "$pid"; exit 1; }
[ -f "$logs/LOG_2.adi" ] && [ ! -e "$logs/LOG_3.adi" ] || { echo "FAIL: outputs"; ls "$logs"; kill "$pid"; exit 1; }

# The options panel: a size limit of 1 MB divides a log of 2.5 MB into three files.
awk 'BEGIN { printf "log\r\n<EOH>\r\n";
             for (i = 0; i < 25000; i++) printf "<CALL:6>K%05d<COMMENT:70>%070d<EOR>\r\n", i, 0 }' \
    > "$logs/BIG.adi"
open_options "$window" 1
divide_in_window "$window" "$logs/BIG.adi" 0
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Information$' | head -1) || true
if [ -z "$box" ]; then echo "FAIL: no summary after a run with a size limit"; kill "$pid"; exit 1; fi
[ -f "$logs/BIG_3.adi" ] && [ ! -e "$logs/BIG_4.adi" ] ||
    { echo "FAIL: a size limit of 1 MB"; ls "$logs"; kill "$pid"; exit 1; }
xdotool windowfocus --sync "$box" key Return
sleep 0.3

# End closes the program.
xdotool mousemove --window "$window" 340 94 click 1
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: still running after End"; kill "$pid"; exit 1; fi
wait "$pid" || { echo "FAIL: exit code $?"; exit 1; }

left=$(find "$home" -mindepth 1 -not -path "$home/tmp" | head -5)
if [ -n "$left" ]; then echo "FAIL: written into HOME:"; echo "$left"; exit 1; fi

# A log handed over on the command line, as a file manager's "Open with" does, is the source.
cp "$logs/LOG.adi" "$logs/HANDED.adi"
start "$logs/HANDED.adi"
window=$(timeout 20 xdotool search --sync --name '^  Splintra$' | head -1)
focus_window "$window"
xdotool mousemove --window "$window" 245 80 click 1
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Information$' | head -1) || true
if [ -z "$box" ]; then echo "FAIL: no summary for a log on the command line"; kill "$pid"; exit 1; fi
[ -f "$logs/HANDED_1.adi" ] || { echo "FAIL: the log on the command line was not divided"; kill "$pid"; exit 1; }
xdotool windowfocus --sync "$box" key Return
sleep 0.3
kill -TERM "$pid"
for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: still running after SIGTERM"; kill -9 "$pid"; exit 1; fi
status=0
wait "$pid" || status=$?
[ "$status" -eq 143 ] || { echo "FAIL: exit status $status after SIGTERM"; exit 1; }
left=$(find "$home" -mindepth 1 | head -5)
if [ "$left" != "$home/tmp" ]; then echo "FAIL: left behind:"; echo "$left"; exit 1; fi
echo "smoke test passed"
