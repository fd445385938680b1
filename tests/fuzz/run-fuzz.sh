#!/usr/bin/env bash
# run-fuzz.sh: build the integer text fuzzer with clang++ and run it for a bounded time.
#
# Usage: run-fuzz.sh [BUILD_DIR | CLANGXX]
#   BUILD_DIR  where the fuzzer binary and any crash input go (default: a temporary folder for the
#              binary, the current folder for crash input)
#   CLANGXX    the clang++ to build with (default: $CXX, else clang++)
# FUZZ_SECONDS sets the run time (default 60). Exits non-zero when the fuzzer finds a failure.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$here/../../src/ui
cxx=${CXX:-clang++}
out=

if [[ $# -ge 1 ]]; then
    if [[ -d $1 ]]; then
        out=$1
    elif command -v "$1" >/dev/null 2>&1; then
        cxx=$1
    else
        mkdir -p "$1"
        out=$1
    fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tapwright-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
artifacts=$(cd "${out:-.}" && pwd)
out=$(cd "${out:-$work}" && pwd)

"$cxx" -std=c++20 -g -O1 -Wall -Wextra -Wpedantic \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
    -I"$src" "$here/fuzz_strtoint.cpp" "$src/SysUtils.cpp" -o "$out/fuzz_strtoint"

# The fuzzer adds what it finds to its corpus folder, so it works on a copy.
mkdir "$work/corpus"
cp "$here"/corpus/* "$work/corpus/"

status=0
# max_len a little above the 255-byte limit keeps the search near the length boundary.
"$out/fuzz_strtoint" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=300 \
    -dict="$here/strtoint.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$work/corpus" || status=$?

echo "corpus: $(ls "$work/corpus" | wc -l) inputs (started from $(ls "$here/corpus" | wc -l))"
if [[ $status -ne 0 ]]; then
    echo "fuzzer failed with status $status; crash input in $artifacts/" >&2
fi
exit "$status"
