#!/usr/bin/env bash
# Builds Splintra and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --build
cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPLINTRA_BUILD_TESTS=OFF
cmake --build build-app --target splintra splintra-split
exec build-app/splintra
