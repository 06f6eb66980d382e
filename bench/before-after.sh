#!/bin/sh
# Two Release builds side by side on one processor: the history choice,
# history load and customer list benchmarks of the build before a change
# and of the build after it, run in turn (before, after, before, ...) in
# ROUNDS rounds (5 unless set) under `taskset -c CPUS` (0 unless set), so
# that the machine's other work falls on both alike. Prints each run's
# closing lines, then each step's figures per round and their ranges (the
# history load twice: its own benchmark, and as the choice benchmark times
# it beside the view switch), and the median processor time of each step
# (steadier than the time on a busy machine, where a wait for the
# processor counts in the time but not in the processor time).
#   bench/before-after.sh BEFORE_BUILD AFTER_BUILD
# Build the same benchmark sources in both (the older tree's libraries
# with the present bench/ where it changed since), Release, no sanitizers.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 BEFORE_BUILD AFTER_BUILD" >&2
  exit 2
fi
rounds=${ROUNDS:-5}
cpus=${CPUS:-0}
benches="history_load_bench history_choice_bench customer_list_bench"
for build in "$1" "$2"; do
  for b in $benches; do
    if [ ! -x "$build/bench/$b" ]; then
      echo "$build/bench/$b is missing: build the benchmarks of a Release build first" >&2
      exit 1
    fi
  done
done
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "$(nproc --all) processors, run on $cpus; $(uname -r)"
round=1
while [ "$round" -le "$rounds" ]; do
  for b in $benches; do
    for side in before after; do
      if [ "$side" = before ]; then build=$1; else build=$2; fi
      echo "== round $round, $side, $b; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
      taskset -c "$cpus" "$build/bench/$b" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' | grep -E '\(medians\):|^switch to the STC view [0-9]+ ms after|^BM_(HistoryLoad|HistoryChoice|CustomerList)/[^ ]*_median ' || true
    done
  done
  round=$((round + 1))
done | tee "$out"

echo
awk "$(cat "$(dirname "$0")/numbers.awk")"'
/^== round / { round = $3 + 0; side = $4; sub(/,$/, "", side); bench = $5; sub(/;$/, "", bench); next }
# The median processor time of the program step (the CPU column of the
# table): what the step itself took, whatever else the processor ran.
/^BM_.*_median / {
  name = $1; sub(/\/.*/, "", name)
  step = "processor time of " name " in " bench
  steps[step] = 1
  ms[step SUBSEP side, round] = $4 * ($5 == "us" ? 0.001 : 1)
  if (round > last) last = round
  next
}
/\(medians\): [0-9]/ {
  step = $0; sub(/ *[,(].*/, "", step); sub(/ of [0-9].*/, "", step)
  text = $0; sub(/.*\(medians\): /, "", text)
  if (numbers(text) < 5) next
  key = step SUBSEP side
  steps[step] = 1
  ms[key, round] = n[1]; plain[key, round] = n[1] / n[2]; floor[key, round] = n[1] / n[4]
  if (round > last) last = round
  next
}
# The history load as the choice benchmark times it alone, in the same run.
/^switch to the STC view [0-9]+ ms after/ {
  if (numbers($0) < 3) next
  step = "history load (in the choice benchmark)"
  steps[step] = 1
  ms[step SUBSEP side, round] = n[3]
  if (round > last) last = round
}
function range(a, key,   r, lo, hi, v, any) {
  any = 0
  for (r = 1; r <= last; ++r) {
    if (!((key, r) in a)) continue
    v = a[key, r]
    if (!any || v < lo) lo = v
    if (!any || v > hi) hi = v
    any = 1
  }
  return any ? sprintf("%.2f to %.2f", lo, hi) : "-"
}
END {
  for (step in steps) {
    print step ", ms per run, before / after, round by round:"
    for (r = 1; r <= last; ++r) {
      b = (step SUBSEP "before", r) in ms ? ms[step SUBSEP "before", r] : "-"
      a = (step SUBSEP "after", r) in ms ? ms[step SUBSEP "after", r] : "-"
      printf "  round %d: %s / %s\n", r, b, a
    }
    for (s = 0; s < 2; ++s) {
      side = s == 0 ? "before" : "after"
      key = step SUBSEP side
      printf "  %s: %s ms", side, range(ms, key)
      if (range(plain, key) != "-")
        printf "; %s times the plain reads; %s times the parsing floor", range(plain, key), range(floor, key)
      printf "\n"
    }
  }
}' "$out"
