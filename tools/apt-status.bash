# Sourced by tools/install-deps (and its test): reads how far apt is. Uses the caller's say
# (one line to the user), log (apt's output so far) and started (the caller's start, in SECONDS).

# Reads apt's APT::Status-Fd lines on stdin and, every TAPWRIGHT_PROGRESS_INTERVAL seconds (10),
# says how far the step is, so that a long download or unpack does not look like a hang. The
# totals come from apt's own plan, which the log has before the first status line.
progressEvery=${TAPWRIGHT_PROGRESS_INTERVAL:-10}
progress() {
  local line state='' total='' next=$((SECONDS + progressEvery)) kind percent message plan
  local -A unpacked=() setUp=()
  while :; do
    if IFS= read -r -t 1 line; then
      # KIND:ITEM:PERCENT:MESSAGE, where the message may hold colons of its own. The item
      # never carries the architecture (libc6 may be two packages) and a package may be
      # reported installed twice, so packages are told apart by the message's "NAME (ARCH)".
      if [[ $line =~ ^(dl|pm)status:[^:]*:([0-9]+)(\.[0-9]*)?:(.*)$ ]]; then
        kind=${BASH_REMATCH[1]} percent=${BASH_REMATCH[2]} message=${BASH_REMATCH[4]}
        if [ -z "$total" ] && plan=$(planned); then
          total=${plan%% *}
          say "  $(packages "$total") to install, ${plan#* } to download"
        fi
        if [ "$kind" = dl ]; then
          [[ $message =~ ([0-9]+)\ of\ ([0-9]+) ]] &&
            state="downloading file ${BASH_REMATCH[1]} of ${BASH_REMATCH[2]} ($percent %)"
        else
          case $message in
            Unpacking\ *) unpacked[${message#* }]=1 ;;
            # Not one that was there before and had its trigger run.
            Installed\ *) [ -z "${unpacked[${message#* }]:-}" ] || setUp[${message#* }]=1 ;;
          esac
          state="unpacked ${#unpacked[@]}${total:+ of $total}, set up ${#setUp[@]} ($percent %)"
        fi
      fi
    elif [ $? -le 128 ]; then
      return 0 # the end of the input; above 128 is the timeout
    fi
    if [ "$SECONDS" -ge "$next" ]; then
      say "  ${state:-working}, $((SECONDS - started)) s"
      next=$((SECONDS + progressEvery))
    fi
  done
}
# Prints "PACKAGES SIZE" from the plan the last apt-get install wrote to the log.
planned() {
  local counts size
  counts=$(sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed.*/\1 \2/p' "$log" | tail -n 1)
  [ -n "$counts" ] || return 1
  size=$(sed -n 's/^Need to get \([^ ]* [kMG]*B\).*/\1/p' "$log" | tail -n 1)
  echo "$((${counts% *} + ${counts#* })) ${size:-nothing}"
}
# "1 package", "N packages".
packages() { if [ "$1" = 1 ]; then echo "1 package"; else echo "$1 packages"; fi; }
