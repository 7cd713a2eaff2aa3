#!/usr/bin/env bash
# Time analyser against chrono-node on the same 60 sentences and reference instant: prints the
# sentences per second of each and their ratio (medians of 9 runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export TZ=Europe/Paris LANG=C.UTF-8 LC_ALL=C.UTF-8

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOVA_BENCH=ON -DQOVA_TESTS=OFF >/dev/null
cmake --build build-bench --target bench_analyseur -j2
command -v npm >/dev/null || apt-get install -y -qq --no-install-recommends nodejs npm
# The script runs beside its own node_modules, outside the source tree.
npm install --silent --no-audit --no-fund --prefix build-bench/node chrono-node@2.10.3 >/dev/null
cp bench/analyseur_chrono.mjs bench/analyseur_phrases.tsv build-bench/node/

build-bench/bench/bench_analyseur --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >build-bench/analyseur.json
node build-bench/node/analyseur_chrono.mjs >build-bench/chrono.json

python3 - <<'PY'
import json
qova = json.load(open("build-bench/analyseur.json"))
median = next(b for b in qova["benchmarks"] if b["name"].endswith("_median"))
chrono = json.load(open("build-bench/chrono.json"))
q, c = median["items_per_second"], chrono["phrases_par_seconde"]
print(f"analyser     : {q:12.0f} phrases/s ({1e9 / q:.0f} ns per call, median)")
print(f"chrono-node  : {c:12.0f} phrases/s")
print(f"ratio        : {q / c:12.1f}x")
PY
