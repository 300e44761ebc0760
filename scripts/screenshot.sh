#!/usr/bin/env bash
# Takes the README's screenshots of the real windows under Xvfb and openbox: docs/screenshot.png,
# the Qt window, docs/summary.png, its summary box after a run that found older files, and
# docs/windows.png, the Win32 window under Wine's X11 driver (when scripts/windows.sh has built it)
# in Tahoma, the font Windows draws its dialogs in; docs/options.png and
# docs/options-windows.png, the two windows with their options panel open and Repair ticked;
# and docs/preview.png, docs/check.png and their -windows twins, the preview and the check's list
# of a log with a long name and some faults.
# Usage: scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/window-steps.sh
build=${1:-build}
[ -x /usr/bin/import ] || { echo "needs ImageMagick's import: apt-get install imagemagick" >&2; exit 1; }
if [ -z "${SHOT_INSIDE_X:-}" ]; then
    export SHOT_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
mkdir -p docs
logs=$(mktemp -d)
openbox --config-file /dev/null >/dev/null 2>&1 &
wm=$!
prefix=$(mktemp -d)
stop_wine() {
    local server
    server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    WINEPREFIX=$prefix "$server" -k 2>/dev/null && WINEPREFIX=$prefix "$server" -w 2>/dev/null || true
}
trap 'kill $pid $wm 2>/dev/null || true; stop_wine; rm -rf "$logs" "$prefix"' EXIT
sleep 0.5
# A log of 4 QSOs, divided once before into 6 files of one QSO each.
printf 'log\r\n<EOH>\r\n' > "$logs/CONTEST.ADI"
for i in 1 2 3 4; do printf '<CALL:4>K00%d <EOR>\r\n' "$i" >> "$logs/CONTEST.ADI"; done
for i in 1 2 3 4 5 6; do echo old > "$logs/CONTEST_$i.adi"; done
# A log with a long name, lengths counted in characters and a QSO whose length runs into the next
# tag.
faulty="$logs/FIELD_DAY_2024_portable_from_the_hill.adi"
{
    printf 'Field day log\r\n<EOH>\r\n'
    printf '<CALL:5>DL1AB<NAME:6>J\xc3\xbcrgen<QSO_DATE:8>20240622<BAND:3>20m<MODE:3>SSB<EOR>\r\n'
    printf '<CALL:9>K1AB<MODE:3>FT8<QSO_DATE:8>20240622<BAND:3>20m<EOR>\r\n'
    for i in 1 2 3 4 5; do
        printf '<CALL:5>W1AW%d<QSO_DATE:8>20240623<BAND:3>40m<MODE:2>CW<EOR>\r\n' "$i"
    done
} > "$faulty"

# shoot_lists WINDOW SUFFIX: with the panel open, the preview and the check's list of the faulty
# log, each shot and closed.
shoot_lists() {
    local window=$1 suffix=$2 list
    focus_window "$window"
    xdotool mousemove --window "$window" 100 26 click 1
    xdotool key ctrl+a BackSpace
    xdotool type --delay 5 "$faulty"
    # The panel's Preview and Check buttons, and the window each opens.
    for shot in "126 Preview preview" "154 Check check"; do
        read -r y caption name <<<"$shot"
        xdotool mousemove --window "$window" 341 "$y" click 1
        list=$(timeout 20 xdotool search --sync --onlyvisible --name "^$caption\$" | head -1)
        sleep 1
        /usr/bin/import -window "$list" "docs/$name$suffix.png"
        echo "wrote docs/$name$suffix.png"
        xdotool windowfocus --sync "$list" key Escape
        sleep 0.5
    done
}

"$build/splintra" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^  Splintra$' | head -1)
sleep 0.5
/usr/bin/import -window "$window" docs/screenshot.png
echo "wrote docs/screenshot.png"

divide_in_window "$window" "$logs/CONTEST.ADI" 2
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Information$' | head -1)
sleep 0.5
/usr/bin/import -window "$box" docs/summary.png
echo "wrote docs/summary.png"
xdotool windowfocus --sync "$box" key Return
sleep 0.5
# The options panel open, with a size limit for PHP's 2 MB, a series per year and Repair.
open_options "$window" 2
xdotool mousemove --window "$window" 200 154 click 1
xdotool key ctrl+a BackSpace
xdotool type --delay 5 "year"
xdotool mousemove --window "$window" 22 208 click 1
sleep 0.5
/usr/bin/import -window "$window" docs/options.png
echo "wrote docs/options.png"
shoot_lists "$window" ""

kill $pid 2>/dev/null || true
exe=build-windows/ui/win32/splintra.exe
if [ ! -f "$exe" ] || [ ! -f /usr/share/wine/fonts/tahoma.ttf ]; then
    echo "docs/windows.png needs $exe (scripts/windows.sh builds it) and Wine's Tahoma (fonts-wine)"
    exit 0
fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
"$wine" wineboot --init >/dev/null 2>&1 || true
"$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w
# Wine draws with DejaVu unless it finds Tahoma, which Windows draws its dialogs in.
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$prefix/drive_c/windows/Fonts/"
"$wine" "$exe" &
window=$(timeout 30 xdotool search --sync --name '^  Splintra$' | head -1)
sleep 1
/usr/bin/import -window "$window" docs/windows.png
echo "wrote docs/windows.png"
open_options "$window" 2
xdotool mousemove --window "$window" 200 154 click 1
xdotool key ctrl+a BackSpace
xdotool type --delay 5 "year"
xdotool mousemove --window "$window" 22 208 click 1
sleep 1
/usr/bin/import -window "$window" docs/options-windows.png
echo "wrote docs/options-windows.png"
shoot_lists "$window" "-windows"
