#!/bin/sh
# The figures of the root README's section "How quick a large history is":
# the history choice, history load and customer list benchmarks of a
# Release build, each run RUNS times (3 unless set) on one processor
# (taskset -c 0), on two (taskset -c 0,1) and on all, the system's load
# average before each run. Prints each run's closing lines and anything it
# reports on the way, the benchmarks' tables and context left out.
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
echo "$(nproc --all) processors; $(uname -r)"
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
done
