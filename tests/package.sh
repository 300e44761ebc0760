#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a temporary folder (never into
# the system) and runs both programs from there.
# Usage: package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/*.deb)
# lintian: no error and no warning.
status=0
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.txt" || true
[ "$status" -eq 0 ] || { echo "FAIL: lintian"; exit 1; }
# Read whole first: grep -q stops early, and pipefail would count dpkg-deb's broken pipe.
info=$(dpkg-deb -I "$deb")
grep -q 'Depends:.*libqt6widgets6' <<<"$info" || { echo "FAIL: no Qt dependency"; exit 1; }
dpkg -x "$deb" "$work/root"
for f in usr/bin/splintra usr/bin/splintra-split usr/share/applications/splintra.desktop \
         usr/share/metainfo/io.github.splintra.Splintra.metainfo.xml usr/share/man/man1/splintra-split.1.gz \
         usr/share/man/man1/splintra.1.gz usr/share/doc/splintra/copyright usr/share/doc/splintra/changelog.gz \
         usr/share/icons/hicolor/32x32/apps/splintra.png usr/share/icons/hicolor/scalable/apps/splintra.svg \
         usr/share/mime/packages/splintra.xml; do
    [ -e "$work/root/$f" ] || { echo "FAIL: $f missing from the package"; exit 1; }
done

# The package's MIME type names ADIF logs, whatever their first line says ("ADIF" is also where
# AAC audio begins), and the desktop entry opens them.
update-mime-database "$work/root/usr/share/mime" >/dev/null
printf 'ADIF export\r\n<EOH>\r\n<CALL:4>K1AB<EOR>\r\n' > "$work/LOG.adi"
cp "$work/LOG.adi" "$work/LOG.ADIF"
for log in "$work/LOG.adi" "$work/LOG.ADIF"; do
    type=$(XDG_DATA_HOME="$work/root/usr/share" gio info -a standard::content-type "$log" | sed -n 's/.*content-type: //p')
    [ "$type" = application/x-adif ] || { echo "FAIL: $(basename "$log") is $type"; exit 1; }
done
grep -q '^MimeType=application/x-adif;$' "$work/root/usr/share/applications/splintra.desktop" ||
    { echo "FAIL: the desktop entry does not open ADIF logs"; exit 1; }

version=$("$work/root/usr/bin/splintra-split" --version)
[ "$version" = "splintra-split 1.0.0" ] || { echo "FAIL: version '$version'"; exit 1; }
printf 'log\r\n<EOH>\r\na<EOR>\r\nb<EOR>\r\n' > "$work/LOG.adi"
summary=$("$work/root/usr/bin/splintra-split" -n 1 "$work/LOG.adi")
[ "$summary" = "ADIF file is divided for 2 files" ] || { echo "FAIL: '$summary'"; exit 1; }

"$source/tests/smoke.sh" "$work/root/usr/bin/splintra"
echo "package test passed"
