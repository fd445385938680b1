# real-app-summary.awk: bench_real_app's figures (the TSV lines of --figures) as one line per run:
# for each clicker the clicks counted, run time / schedule and counted clicks per second, and the
# tool's rate over the reference clicker's.
#
#   awk -F'\t' -f bench/real-app-summary.awk bench-figures.tsv
BEGIN { n = 0 }
$2 == "run time / schedule" || $2 == "clicks counted" || $2 == "counted clicks/s" ||
$2 == "counted clicks/s, x reference's" {
  if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 }
  value[$1, $2, $3] = $4
}
function cell(section, figure, subject, format) {
  return ((section, figure, subject) in value) ? sprintf(format, value[section, figure, subject]) : "-"
}
END {
  if (n == 0) exit
  width = 7
  for (i = 1; i <= n; ++i) if (length(order[i]) > width) width = length(order[i])
  fmt = "%-" width "s | %6s %6s %7s | %6s %6s %7s | %6s %6s %7s | %6s\n"
  printf fmt, "", "tool", "/sched", "cnt/s", "ref.", "/sched", "cnt/s", "xdot.", "/sched", "cnt/s",
         "t/ref"
  for (i = 1; i <= n; ++i) {
    s = order[i]
    printf fmt, s,
      cell(s, "clicks counted", "tapwright", "%d"), cell(s, "run time / schedule", "tapwright", "%.2f"),
      cell(s, "counted clicks/s", "tapwright", "%.0f"),
      cell(s, "clicks counted", "reference", "%d"), cell(s, "run time / schedule", "reference", "%.2f"),
      cell(s, "counted clicks/s", "reference", "%.0f"),
      cell(s, "clicks counted", "xdotool", "%d"), cell(s, "run time / schedule", "xdotool", "%.2f"),
      cell(s, "counted clicks/s", "xdotool", "%.0f"),
      cell(s, "counted clicks/s, x reference's", "tapwright", "%.2f")
  }
}
