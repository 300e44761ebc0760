#!/usr/bin/env bash
# Cross-builds the core, splintra-split.exe and the core's GoogleTest suite for 64-bit Windows
# with MinGW-w64 into build-windows/, then runs them under Wine: the suite, and a division of
# every real log in ../shared/adif-samples/, which must equal the Linux tool's output byte for
# byte. Wine runs console programs only, in a fresh prefix, and needs no display.
# Usage: scripts/windows.sh [LINUX_BUILD_DIR]   (default: build, for the Linux splintra-split)
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${1:-build}
root=$PWD
out=$root/build-windows
samples=$root/../shared/adif-samples

# CLI11 is header-only: a folder with only its headers, so that no other host header is seen.
mkdir -p "$out/cli11"
ln -sfn /usr/include/CLI "$out/cli11/CLI"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/scripts/mingw-w64.cmake" \
      -DSPLINTRA_BUILD_GUI=OFF -DSPLINTRA_CLI11_INCLUDE="$out/cli11" \
      -DSPLINTRA_GTEST_SOURCE=/usr/src/googletest -DSPLINTRA_SAMPLES_DIR="$samples" >/dev/null
cmake --build "$out" --target splintra-split core_tests

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot --init >/dev/null 2>&1 || true

# A hung program fails the run in minutes instead of holding it to the end of its time.
echo "== the core's suite under Wine"
(cd "$work" && timeout 900 "$wine" "$out/tests/core_tests.exe")

if [ ! -d "$samples" ]; then
    echo "no samples in $samples: the divisions are not compared"
    exit 0
fi
echo "== every real log divided on Windows and on Linux"
failed=0
for sample in "$samples"/*.adi; do
    name=$(basename "$sample" .adi)
    for n in 100; do
        mkdir -p "$work/w" "$work/l"
        rm -f "$work"/w/* "$work"/l/*
        cp "$sample" "$work/w/$name.adi"
        cp "$sample" "$work/l/$name.adi"
        (cd "$work/w" && timeout 300 "$wine" "$out/cli/splintra-split.exe" -q -n "$n" "$name.adi") || true
        (cd "$work/l" && "$root/$linux/cli/splintra-split" -q -n "$n" "$name.adi") || true
        if diff -r "$work/w" "$work/l" >/dev/null; then
            echo "same: $name, N = $n ($(ls "$work/l" | wc -l) files)"
        else
            echo "DIFFERENT: $name, N = $n"
            diff -rq "$work/w" "$work/l" || true
            failed=1
        fi
    done
done
exit $failed
