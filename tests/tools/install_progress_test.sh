#!/usr/bin/env bash
# Feeds status lines recorded from real installs (apt-get -o APT::Status-Fd) to the progress
# reader of tools/install-deps and checks what it tells the user. two-architectures: libexpat1 for
# amd64 and i386 in one run, both named libexpat1. triggers: out of the tests' install after
# tools/start's, ca-certificates, new, and libglib2.0-0, there before: apt reports each installed
# after its trigger ran, the new one for a second time.
set -euo pipefail
here=$(cd "${BASH_SOURCE[0]%/*}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tapwright-progress.XXXXXX")
trap 'rm -rf "$work"' EXIT

say() { echo "$*"; }
started=$SECONDS
TAPWRIGHT_PROGRESS_INTERVAL=0 # a line after every status line
# shellcheck source=tools/apt-status.bash
source "$here/../../tools/apt-status.bash"
log=$work/log

failed=0
# RECORDING | APT'S PLAN IN THE LOG | THE FIRST LINE | THE LAST LINE
while IFS='|' read -r recording plan first last; do
  printf '%b' "$plan" >"$log"
  out=$(progress <"$here/data/$recording" | sed 's/, [0-9]* s$//')
  if [ "$(head -n 1 <<<"$out")" != "$first" ] || [ "$(tail -n 1 <<<"$out")" != "$last" ]; then
    echo "FAIL $recording: expected first \"$first\" and last \"$last\", got:"
    sed 's/^/  /' <<<"$out"
    failed=1
  fi
done <<'EOF'
two-architectures.status|0 upgraded, 2 newly installed, 0 to remove and 0 not upgraded.\nNeed to get 204 kB of archives.\n|  2 packages to install, 204 kB to download|  unpacked 2 of 2, set up 2 (88 %)
two-architectures.status|Reading package lists...\n|  downloading file 1 of 2 (0 %)|  unpacked 2, set up 2 (88 %)
triggers.status|0 upgraded, 1 newly installed, 0 to remove and 0 not upgraded.\nNeed to get 158 kB of archives.\n|  1 package to install, 158 kB to download|  unpacked 1 of 1, set up 1 (99 %)
EOF
exit "$failed"
