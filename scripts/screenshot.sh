#!/usr/bin/env bash
# Takes a screenshot of the real window under Xvfb for the README: docs/screenshot.png.
# Usage: scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x /usr/bin/import ] || { echo "needs ImageMagick's import: apt-get install imagemagick" >&2; exit 1; }
if [ -z "${SHOT_INSIDE_X:-}" ]; then
    export SHOT_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
fi
mkdir -p docs
"$build/splintra" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --name '^  Splintra$' | head -1)
sleep 0.5
/usr/bin/import -window "$window" docs/screenshot.png
echo "wrote docs/screenshot.png"
