#!/usr/bin/env bash
# Installs the Debian packages needed to build and test Splintra, or says which are missing.
# Usage: deps.sh [--build]   (--build: only what building the programs needs)
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libcli11-dev help2man)
if [ "${1:-}" != "--build" ]; then
    packages+=(libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils fonts-dejavu-core clang
               libclang-rt-14-dev time desktop-file-utils appstream dpkg-dev file lintian openbox
               g++-mingw-w64-x86-64-posix wine64 nsis
               shared-mime-info libglib2.0-bin)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages; install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
