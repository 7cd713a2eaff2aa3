#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer and both sanitizers, then runs each in
# turn, at the lowest priority, until it reaches FUZZ_RUNS executions or FUZZ_SECONDS seconds.
# Usage: scripts/fuzz.sh [target...]   (all targets when none is named)
# Each target's line gives its executions, time and crashes; a crashing input is kept as
# build-fuzz/crashes/<target>-crash-*, to be fixed and added to fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_RUNS=${FUZZ_RUNS:-10000000}
FUZZ_SECONDS=${FUZZ_SECONDS:-1800}
FUZZ_JOBS=${FUZZ_JOBS:-2}

if ! command -v clang++-14 >/dev/null || [ ! -d /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang-14 libclang-rt-14-dev
fi

export TZ=Europe/Paris LANG=C.UTF-8 LC_ALL=C.UTF-8
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DQOVA_FUZZ=ON -DQOVA_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n '/^set(QOVA_FUZZ_CIBLES/,/)/p' fuzz/CMakeLists.txt |
    sed 's/set(QOVA_FUZZ_CIBLES//; s/)//' | tr ' ' '\n' | grep -v '^$')
fi
nice -n 19 cmake --build build-fuzz -j "$FUZZ_JOBS" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
mkdir -p build-fuzz/crashes build-fuzz/logs
status=0
# seconds: as libFuzzer counts them; wall: with start-up and exit, on a loaded machine more.
# bar: whether 10 million executions or 30 minutes were reached.
printf '%-14s %12s %8s %6s %8s %4s\n' target executions seconds wall crashes bar
for target in "${targets[@]}"; do
  # The growing corpus stays in the build tree; the repository keeps only the seeds.
  work=build-fuzz/corpus/$target
  mkdir -p "$work"
  log=build-fuzz/logs/$target.log
  start=$(date +%s)
  set +e
  nice -n 19 "build-fuzz/fuzz/fuzz_$target" -runs="$FUZZ_RUNS" -max_total_time="$FUZZ_SECONDS" \
    -timeout=30 -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$target-" \
    "$work" "fuzz/corpus/$target" >"$log" 2>&1
  rc=$?
  set -e
  wall=$(( $(date +%s) - start ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  bar=no
  if [ "${runs:-0}" -ge 10000000 ] || [ "${seconds:-0}" -ge 1800 ]; then bar=yes; fi
  crashes=0
  if [ $rc -ne 0 ]; then
    crashes=1
    status=1
  fi
  printf '%-14s %12s %8s %6s %8s %4s\n' "$target" "${runs:-?}" "${seconds:-?}" "$wall" "$crashes" \
    "$bar"
  [ $rc -eq 0 ] || grep -m3 -E 'ERROR|runtime error|propriété|deadly signal' "$log" | sed 's/^/    /' || true
done
exit $status
