#!/usr/bin/env bash
# Usage: run-fuzz.sh FUZZER SAMPLES_DIR [RUNS]
# Replays the real logs (read only) and then fuzzes from them with a fixed seed; new inputs go
# into a temporary folder, which libFuzzer takes as the first, writable, corpus folder.
set -euo pipefail
fuzzer=$1
samples=$2
runs=${3:-${SPLINTRA_FUZZ_RUNS:-25000}}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
inputs=("$corpus")
if [ -d "$samples" ]; then
    inputs+=("$samples")
    "$fuzzer" -runs=0 "$samples"
fi
"$fuzzer" -seed=1 -runs="$runs" -dict="$(dirname "$0")/adif.dict" -max_len=8192 -timeout=10 -rss_limit_mb=2048 "${inputs[@]}"
