#!/usr/bin/env bash
# Builds everything and runs every test: the core, the command-line tool, the window
# (offscreen, and once as a real X11 window under Xvfb), the Windows build under Wine, the
# sanitizer build and the two fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPLINTRA_BUILD_TESTS=ON -DSPLINTRA_BUILD_GUI=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# The core and splintra-split for Windows (MinGW-w64), tested under Wine against the Linux tool.
scripts/windows.sh build

# The unit tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSPLINTRA_SANITIZE=ON -DSPLINTRA_BUILD_GUI=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs")

# The division under libFuzzer (clang): each target replays the real logs, then makes a fixed
# number of runs with a fixed seed. With both sanitizers: the file target 25,000 runs, the
# in-memory one 30,000.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DSPLINTRA_FUZZ=ON -DSPLINTRA_SANITIZE=ON -DSPLINTRA_FUZZ_MEMORY_RUNS=30000
cmake --build build-fuzz -j "$jobs"
(cd build-fuzz && ctest --output-on-failure)
# Without sanitizers, the in-memory target at full speed: 300,000 runs.
cmake -S . -B build-fuzz-fast -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DSPLINTRA_FUZZ=ON -DSPLINTRA_SANITIZE=OFF \
      -DSPLINTRA_FUZZ_MEMORY_RUNS=300000
cmake --build build-fuzz-fast -j "$jobs" --target memory_fuzz
(cd build-fuzz-fast && ctest --output-on-failure -R fuzz_memory)
