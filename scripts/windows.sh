#!/usr/bin/env bash
# Cross-builds Splintra for 64-bit Windows with MinGW-w64 into build-windows/: splintra.exe (the
# Win32 window), splintra-split.exe, the core's GoogleTest suite and the window's test; checks
# that the programs import only the system's DLLs; makes the zip and the installer; then, under
# Wine, in a fresh prefix with no display (the null graphics driver), runs the core's suite, drives
# the real window through its messages, runs two splintra-split.exe into one series at once,
# installs and uninstalls the installer silently, and
# divides every real log in ../shared/adif-samples/, which must equal the Linux tool's output byte
# for byte.
# Usage: scripts/windows.sh [LINUX_BUILD_DIR]   (the Linux splintra-split to compare against: by
# default build/ where the test command built it, else build-app/ where scripts/start.sh did,
# else it is built into build-app/ as start.sh builds it)
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${1:-}
if [ -z "$linux" ]; then
    linux=build-app
    [ -f build/CMakeCache.txt ] && linux=build
fi
[ -f "$linux/CMakeCache.txt" ] ||
    cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPLINTRA_BUILD_TESTS=OFF >/dev/null
cmake --build "$linux" --target splintra-split >/dev/null
root=$PWD
out=$root/build-windows
samples=$root/../shared/adif-samples

# CLI11 is header-only: a folder with only its headers, so that no other host header is seen.
mkdir -p "$out/cli11"
ln -sfn /usr/include/CLI "$out/cli11/CLI"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/scripts/mingw-w64.cmake" \
      -DSPLINTRA_BUILD_GUI=ON -DSPLINTRA_CLI11_INCLUDE="$out/cli11" \
      -DSPLINTRA_GTEST_SOURCE=/usr/src/googletest -DSPLINTRA_SAMPLES_DIR="$samples" >/dev/null
cmake --build "$out" --target splintra splintra-split core_tests window_tests
version=$(sed -n 's/^project(Splintra VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)

echo "== the programs import only the system's DLLs"
system_dlls='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|advapi32|msvcrt)\.dll$'
for exe in "$out/ui/win32/splintra.exe" "$out/cli/splintra-split.exe"; do
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
    others=$(echo "$imports" | grep -v -E "$system_dlls" || true)
    if [ -n "$others" ]; then
        echo "$(basename "$exe") imports DLLs that Windows does not have: $others" >&2
        exit 1
    fi
    echo "$(basename "$exe"): $(echo $imports)"
done

echo "== the zip and the installer"
dist=$out/dist
rm -rf "$dist" && mkdir -p "$dist"
cp "$out/ui/win32/splintra.exe" "$out/cli/splintra-split.exe" "$dist/"
x86_64-w64-mingw32-strip "$dist"/*.exe
sed "s/@VERSION@/$version/" data/windows/README.txt.in > "$dist/README.txt"
zip=$out/splintra-$version-windows-x64.zip
rm -f "$zip"
(cd "$dist" && cmake -E tar cf "$zip" --format=zip splintra.exe splintra-split.exe README.txt)
setup=$out/splintra-$version-setup.exe
makensis -V2 -DVERSION="$version" -DVERSION4="$version.0" -DPROGRAMS="$dist" \
         -DOUTFILE="$setup" data/windows/splintra.nsi
ls -l "$zip" "$setup" | awk '{print $5, $9}'

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot --init >/dev/null 2>&1 || true
# Windows with no display: the null graphics driver, which takes effect once the server is idle.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
"$wineserver" -w
winpath() { echo "Z:$(realpath "$1" | tr / '\\')"; }

# A hung program fails the run in minutes instead of holding it to the end of its time.
echo "== the core's suite under Wine"
(cd "$work" && timeout 900 "$wine" "$out/tests/core_tests.exe")

echo "== the window under Wine, driven through its messages"
(cd "$work" && SPLINTRA_EXE=$(winpath "$out/ui/win32/splintra.exe") \
     SPLINTRA_SPLIT_EXE=$(winpath "$out/cli/splintra-split.exe") \
     timeout 600 "$wine" "$out/tests/window_tests.exe")

echo "== two splintra-split.exe runs into one series at once under Wine"
# The first run is stopped (SIGSTOP: a Wine program is a Linux process) once its lock's file is
# there: the second must stop at once, and the first then divide the whole log. A run killed
# while it holds the lock holds up no later run.
two=$work/two
mkdir -p "$two"
awk 'BEGIN { print "h <eoh>"; for (i = 1; i <= 2000000; i++) { c = "K" i;
             printf "<CALL:%d>%s <eor>\n", length(c), c } }' >"$two/L.adi"
split_exe=$out/cli/splintra-split.exe
start_holding() {
    (cd "$two" && exec "$wine" "$split_exe" -q -n 100000 -o out L.adi >"$two/first.txt" 2>&1) &
    first=$!
    local tries
    for tries in $(seq 1 4000); do
        [ -e "$two/out/.splintra-lock" ] && return 0
        kill -0 "$first" 2>/dev/null || break
        sleep 0.005
    done
    echo "the first run ended before its lock was seen" >&2
    exit 1
}
start_holding
kill -STOP "$first"
second=$(cd "$two" && timeout 300 "$wine" "$split_exe" -n 1000 -o out L.adi 2>&1 | tr -d '\r') && rc=0 || rc=$?
kill -CONT "$first"
wait "$first" || { echo "the first run failed: $(cat "$two/first.txt")" >&2; exit 1; }
if [ "$rc" -ne 1 ] || [ "$second" != 'splintra-split: Another run is dividing into out' ]; then
    echo "the second run went on (exit $rc): $second" >&2
    exit 1
fi
records=$(cat "$two"/out/L_*.adi | grep -c '<eor>')
[ "$(ls -A "$two/out" | wc -l)" -eq 20 ] && [ "$records" -eq 2000000 ] ||
    { echo "the folder holds more than one run's series: $(ls -A "$two/out" | wc -l) files" >&2; exit 1; }
echo "ok: the second run stopped at once; the first wrote its 20 files"
start_holding
kill -KILL "$first"
wait "$first" 2>/dev/null || true
(cd "$two" && timeout 300 "$wine" "$split_exe" -q -n 1000 -o out L.adi)
[ ! -e "$two/out/.splintra-lock" ] && [ -e "$two/out/L_2000.adi" ] ||
    { echo "the run after a killed one did not divide" >&2; exit 1; }
echo "ok: a run after a killed one divides"

echo "== the installer under Wine: a silent install for this user, then a silent uninstall"
# Wine's reg, started while the server from the step before winds down, at times fails to read
# a key that is there: a query is tried three times.
reg_has() {
    local try
    for try in 1 2 3; do
        "$wine" reg query "$1" ${2:+/v "$2"} >/dev/null 2>&1 && return 0
        "$wineserver" -w
    done
    return 1
}
appdata=$("$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
programs=$("$wine" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')'\Microsoft\Windows\Start Menu\Programs'
unix() { "$wine" winepath -u "$1" 2>/dev/null; }
installed=$(unix "$appdata\\Programs\\Splintra")
shortcut=$(unix "$programs\\Splintra.lnk")
timeout 300 "$wine" "$setup" /S
"$wineserver" -w
failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "MISSING: $1"; failed=1; fi; }
check "the programs in $appdata\\Programs\\Splintra" \
      '[ -f "$installed/splintra.exe" ] && [ -f "$installed/splintra-split.exe" ] && [ -f "$installed/uninstall.exe" ]'
check "the Start menu entry" '[ -f "$shortcut" ]'
check "Open with for .adi" 'reg_has "HKCU\Software\Classes\.adi\OpenWithProgids" Splintra.AdifLog'
check "Open with for .adif" 'reg_has "HKCU\Software\Classes\.adif\OpenWithProgids" Splintra.AdifLog'
check "the command that opens a log" 'reg_has "HKCU\Software\Classes\Splintra.AdifLog\shell\open\command"'
check "the entry in Apps and Features" 'reg_has "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Splintra" UninstallString'
# As from Apps and Features: the uninstaller runs from a copy of itself in the temporary folder,
# so that it can remove itself; the server's wait covers that copy.
timeout 300 "$wine" "$installed/uninstall.exe" /S
timeout 300 "$wineserver" -w
check "no program folder after uninstalling" '[ ! -e "$installed" ]'
check "no Start menu entry after uninstalling" '[ ! -e "$shortcut" ]'
check "no registry entries after uninstalling" \
      '! reg_has "HKCU\Software\Classes\Splintra.AdifLog" && ! reg_has "HKCU\Software\Classes\.adi" && ! reg_has "HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Splintra"'
[ $failed -eq 0 ] || exit 1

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
