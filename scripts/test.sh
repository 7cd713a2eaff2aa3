#!/usr/bin/env bash
# Sets everything up, then builds and runs the whole test suite twice: a normal build, and a
# build under AddressSanitizer + UndefinedBehaviorSanitizer that fails on any report.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# The Windows code is compiled first, so that it cannot rot, and its platform layer run under
# Wine; no file may include a higher layer than its own.
bash scripts/check-windows.sh
bash scripts/test-windows.sh
python3 scripts/check-layers.py

export TZ=Europe/Paris LANG=C.UTF-8 LC_ALL=C.UTF-8
source scripts/test-env.sh

jobs=$(nproc)
# run_suite <build folder> <ctest options> -- <cmake options>
run_suite() {
  local dir=$1; shift
  local ctest_options=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do ctest_options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 "${ctest_options[@]}"
}

# In the normal build the window and end-to-end programs run whole, one process each, as a
# developer runs them: what one test leaves in the toolkit or on the display then meets the next
# test, which one process per test never shows. The sanitizer pass runs them one test per
# process, so both ways are tried, and neither twice.
run_suite build -LE '^(ui|e2e)$'
for programme in tests_ui tests_e2e; do
  QOVA_SHARE_DIR=$PWD/share "build/$programme" --gtest_brief=1
done
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
  run_suite build-asan -- -DQOVA_SANITIZE=ON
