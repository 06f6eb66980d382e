#!/bin/sh
# The figures of the root README's section "How quick a large history is":
# the history choice, history load and customer list benchmarks of a
# Release build, each run RUNS times (3 unless set) on one processor
# (taskset -c 0), on two (taskset -c 0,1) and on all, the system's load
# average before each run. Prints each run's closing lines and anything it
# reports on the way (the benchmarks' tables and context left out), then
# the README's two tables: the range of each figure over the runs.
#   bench/history-figures.sh [BUILD_DIR]      (build-rel unless given)
set -eu
build=${1:-build-rel}
runs=${RUNS:-3}
for b in history_choice_bench history_load_bench customer_list_bench; do
  if [ ! -x "$build/bench/$b" ]; then
    echo "$build/bench/$b is missing: build the benchmarks of a Release build first" >&2
    exit 1
  fi
done
out=$(mktemp)
trap 'rm -f "$out"' EXIT
all=$(nproc)
echo "$(nproc --all) processors, $all of them allowed; $(uname -r)" | tee "$out"
for cpus in 0 0,1 all; do
  run=1
  while [ "$run" -le "$runs" ]; do
    for b in history_choice_bench history_load_bench customer_list_bench; do
      echo "== $b, processors: $cpus, run $run; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
      if [ "$cpus" = all ]; then
        set -- "$build/bench/$b"
      else
        set -- taskset -c "$cpus" "$build/bench/$b"
      fi
      "$@" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' |
        grep -Ev '^(BM_|-+$|Benchmark |Running |Run on |CPU Caches:|  L[0-9] |Load Average:|\*\*\*WARNING|QStandardPaths:|[0-9-]+T[0-9:+]+$)' ||
        true
    done
    run=$((run + 1))
  done
done | tee -a "$out"

echo
awk -v all="$all" "$(cat "$(dirname "$0")/numbers.awk")"'
# A figure into the range of its name for the processors of the run.
function keep(name, value,   key) {
  key = cpus SUBSEP name
  if (!(key in low) || value < low[key]) low[key] = value
  if (!(key in high) || value > high[key]) high[key] = value
}
function range(name, format,   key, a, b) {
  key = cpus SUBSEP name
  if (!(key in low)) return "-"
  a = sprintf(format, low[key]); b = sprintf(format, high[key])
  return a == b ? a : a " to " b
}
/^== / { cpus = $0; sub(/.*processors: /, "", cpus); sub(/, run .*/, "", cpus); seen[cpus] = 1; next }
/\(medians\): [0-9]/ {
  step = $0; sub(/ *[,(].*/, "", step); sub(/ of [0-9].*/, "", step)
  text = $0; sub(/.*\(medians\): /, "", text)
  if (numbers(text) >= 6) {
    keep(step " program", n[1]); keep(step " plain", n[2]); keep(step " plain ratio", n[1] / n[2])
    keep(step " floor", n[4]); keep(step " floor ratio", n[1] / n[4]); limit[step] = n[6]
  }
  next
}
/^switch to the STC view [0-9]+ ms after/ { if (numbers($0) >= 3) keep("switch", n[2] / n[3]); next }
/^switch to the STC view half a second/ { if (numbers($0) >= 2) keep("switch later", n[1] / n[2]); next }
/^processor time of a choice: .* on one/ { if (numbers($0) >= 3) keep("processor time", n[1] / n[3]); next }
/^history of [0-9]+ measurements: peak/ { sub(/.*\(\+/, ""); keep("peak", $0 + 0); next }
/^half a second later/ { sub(/.*\(\+/, ""); keep("peak later", $0 + 0); next }
/^resident size after the first round/ { sub(/.*rounds: /, ""); sub(/.*\(\+/, ""); keep("rounds", $0 + 0); next }
END {
  split("0 0,1 all", order, " ")
  print "| step (limit to the parsing floor) | processors | program | plain reads | times | parsing floor | times |"
  print "|---|---|---|---|---|---|---|"
  split("history choice|history load|customer list", steps, "|")
  for (s = 1; s <= 3; ++s)
    for (o = 1; o <= 3; ++o) {
      cpus = order[o]
      if (!(cpus in seen)) continue
      printf "| %s (%s) | %s | %s ms | %s ms | %s | %s ms | %s |\n", steps[s], limit[steps[s]],
             cpus == "0" ? 1 : cpus == "0,1" ? 2 : all,
             range(steps[s] " program", "%.1f"), range(steps[s] " plain", "%.2f"),
             range(steps[s] " plain ratio", "%.2f"), range(steps[s] " floor", "%.2f"),
             range(steps[s] " floor ratio", "%.2f")
    }
  print ""
  print "| processors | switch to the STC view 20 ms after a choice / history load (limit 1.5, on one processor) | the same half a second after | processor time of a choice / on one processor (limit 1.3) | peak resident size over a choice (limit 16 MiB) | the same half a second later | growth over 20 more rounds (limit 5 MiB) |"
  print "|---|---|---|---|---|---|---|"
  for (o = 1; o <= 3; ++o) {
    cpus = order[o]
    if (!(cpus in seen)) continue
    printf "| %s | %s | %s | %s | +%s MiB | +%s MiB | +%s MiB |\n", cpus == "0" ? 1 : cpus == "0,1" ? 2 : all,
           range("switch", "%.2f"), range("switch later", "%.2f"), range("processor time", "%.2f"),
           range("peak", "%.1f"), range("peak later", "%.1f"), range("rounds", "%.1f")
  }
}' "$out"
