#!/usr/bin/env bash
# run-fuzz.sh: build the integer text fuzzer with clang++ and run it for a bounded time.
#
# Usage: run-fuzz.sh BUILD_DIR
#   BUILD_DIR  a build folder of its own (configured with clang and TAPWRIGHT_FUZZ=ON), which also
#              receives any crash input
# CXX picks the clang++ (default clang++). FUZZ_SECONDS sets the run time (default 60). Replays
# the seed corpus first; exits non-zero when the fuzzer finds a failure.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
[[ $# -eq 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)

cmake -S "$here/../.." -B "$out" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DTAPWRIGHT_FUZZ=ON \
    -DTAPWRIGHT_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" --target fuzz_strtoint -j"$(nproc)" >/dev/null
(cd "$out" && ctest --output-on-failure -R '^fuzz_strtoint_corpus$')

work=$(mktemp -d "${TMPDIR:-/tmp}/tapwright-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
artifacts=$out
fuzzer=$out/tests/fuzz/fuzz_strtoint

# The fuzzer adds what it finds to its corpus folder, so it works on a copy.
mkdir "$work/corpus"
cp "$here"/corpus/* "$work/corpus/"

status=0
# max_len a little above the 255-byte limit keeps the search near the length boundary.
"$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=300 \
    -dict="$here/strtoint.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$work/corpus" || status=$?

echo "corpus: $(ls "$work/corpus" | wc -l) inputs (started from $(ls "$here/corpus" | wc -l))"
if [[ $status -ne 0 ]]; then
    echo "fuzzer failed with status $status; crash input in $artifacts/" >&2
fi
exit "$status"
