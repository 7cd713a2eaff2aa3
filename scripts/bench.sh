#!/usr/bin/env bash
# Builds the benchmarks in an optimised tree and runs them, reporting medians of repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOVA_BENCH=ON -DQOVA_TESTS=OFF >/dev/null
cmake --build build-bench
for b in build-bench/bench/bench_*; do
  [ -x "$b" ] || continue
  "$b" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true "$@"
done
