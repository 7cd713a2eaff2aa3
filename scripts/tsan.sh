#!/usr/bin/env bash
# Builds the test programs whose tests run threads under ThreadSanitizer and runs them whole, one
# process each as a developer does: any data race or lock-order report fails the run. The
# figures of the last run are in RELIABILITY.md. QOVA_TSAN_TESTS chooses the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
export TZ=Europe/Paris LANG=C.UTF-8 LC_ALL=C.UTF-8
source scripts/test-env.sh

dir=${QOVA_TSAN_DIR:-build-tsan}
read -r -a programmes <<<"${QOVA_TSAN_TESTS:-tests_core tests_sync tests_app tests_ai tests_speech}"
cmake -S . -B "$dir" -G Ninja -DQOVA_TSAN=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${programmes[@]}"

# halt_on_error: the first report ends the program with exitcode, so a report cannot pass as a
# failed test among others.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
export QOVA_SHARE_DIR=$PWD/share
statut=0
for p in "${programmes[@]}"; do
  debut=$(date +%s)
  if "$dir/$p" --gtest_brief=1 >"$dir/$p.tsan.log" 2>&1; then r=0; else r=$?; fi
  rapports=$(grep -c '^WARNING: ThreadSanitizer' "$dir/$p.tsan.log" || true)
  echo "$p: exit $r, $rapports report(s), $(( $(date +%s) - debut )) s"
  [ "$r" -eq 0 ] || { statut=1; grep -A30 '^WARNING: ThreadSanitizer' "$dir/$p.tsan.log" | head -60; }
done
exit $statut
