#!/usr/bin/env bash
# Usage: run-fuzz.sh FUZZER SAMPLES_DIR [RUNS [MAX_LEN]]
# Replays the real logs (read only) and the inputs that earlier fuzzing found faults with (the
# folder fuzz/ beside SAMPLES_DIR), then fuzzes from the logs with a fixed seed; new inputs go
# into a temporary folder, which libFuzzer takes as the first, writable, corpus folder. The last
# line libFuzzer prints gives the runs a second (exec/s).
set -euo pipefail
fuzzer=$1
samples=$2
runs=${3:-25000}
max_len=${4:-8192}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
inputs=("$corpus")
if [ -d "$samples" ]; then
    inputs+=("$samples")
    "$fuzzer" -runs=0 "$samples"
fi
findings=$(dirname "$samples")/fuzz
if [ -d "$findings" ]; then
    "$fuzzer" -runs=0 "$findings"
fi
"$fuzzer" -seed=1 -runs="$runs" -dict="$(dirname "$0")/adif.dict" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 "${inputs[@]}"
