#!/usr/bin/env bash
# Takes the README's screenshots of the real window under Xvfb and openbox: docs/screenshot.png,
# the window, and docs/summary.png, the summary box after a run that found older files.
# Usage: scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/window-steps.sh
build=${1:-build}
[ -x /usr/bin/import ] || { echo "needs ImageMagick's import: apt-get install imagemagick" >&2; exit 1; }
if [ -z "${SHOT_INSIDE_X:-}" ]; then
    export SHOT_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
fi
mkdir -p docs
logs=$(mktemp -d)
openbox --config-file /dev/null >/dev/null 2>&1 &
wm=$!
trap 'kill $pid $wm 2>/dev/null || true; rm -rf "$logs"' EXIT
sleep 0.5
# A log of 4 QSOs, divided once before into 6 files of one QSO each.
printf 'log\r\n<EOH>\r\n' > "$logs/CONTEST.ADI"
for i in 1 2 3 4; do printf '<CALL:4>K00%d <EOR>\r\n' "$i" >> "$logs/CONTEST.ADI"; done
for i in 1 2 3 4 5 6; do echo old > "$logs/CONTEST_$i.adi"; done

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
