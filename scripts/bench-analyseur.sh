#!/usr/bin/env bash
# Time analyser against chrono-node, in one command:
# - speed: the same 60 sentences and reference instant; prints the sentences per second of each
#   and their ratio (medians of 9 runs);
# - correctness: everyday sentences with their expected reading (bench/justesse_phrases.tsv),
#   read offline as the application reads them and by chrono-node's fr, en and es parsers; prints
#   per language the sentences read right, read wrong (a due time the sentence contradicts) and
#   left unread, for both. chrono-node reads dates forward, as a reminder means them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export TZ=Europe/Paris LANG=C.UTF-8 LC_ALL=C.UTF-8

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOVA_BENCH=ON -DQOVA_TESTS=OFF >/dev/null
cmake --build build-bench --target bench_analyseur bench_justesse -j2
command -v npm >/dev/null || apt-get install -y -qq --no-install-recommends nodejs npm
# The script runs beside its own node_modules, outside the source tree.
npm install --silent --no-audit --no-fund --prefix build-bench/node chrono-node@2.10.3 >/dev/null
cp bench/analyseur_chrono.mjs bench/analyseur_phrases.tsv bench/justesse_chrono.mjs build-bench/node/

build-bench/bench/bench_analyseur --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >build-bench/analyseur.json
node build-bench/node/analyseur_chrono.mjs >build-bench/chrono.json
build-bench/bench/bench_justesse bench/justesse_phrases.tsv >build-bench/justesse_qova.tsv
node build-bench/node/justesse_chrono.mjs bench/justesse_phrases.tsv >build-bench/justesse_chrono.tsv

python3 - <<'PY'
import collections, json
qova = json.load(open("build-bench/analyseur.json"))
median = next(b for b in qova["benchmarks"] if b["name"].endswith("_median"))
chrono = json.load(open("build-bench/chrono.json"))
q, c = median["items_per_second"], chrono["phrases_par_seconde"]
print(f"analyser     : {q:12.0f} phrases/s ({1e9 / q:.0f} ns per call, median)")
print(f"chrono-node  : {c:12.0f} phrases/s")
print(f"ratio        : {q / c:12.1f}x")

def lectures(chemin):
    return [l.rstrip("\n").split("\t") for l in open(chemin, encoding="utf-8") if "\t" in l]

# An expected reading is a local date-time, a day alone ("2027-03-02": no hour said, any hour of
# that day is right), a day with a span of hours ("2026-12-14 18:00-23:00": «ce soir»), or "-".
def juste(lu, attendu):
    if lu == "-" or attendu == "-":
        return lu == attendu
    jour, _, heures = attendu.partition(" ")
    if lu[:10] != jour:
        return False
    if not heures:
        return True
    debut, _, fin = heures.partition("-")
    return debut <= lu[11:] <= (fin or debut)

attendus = lectures("bench/justesse_phrases.tsv")
lus = {"analyser": lectures("build-bench/justesse_qova.tsv"),
       "chrono-node": lectures("build-bench/justesse_chrono.tsv")}
print("\ncorrectness  : right / silently wrong / missed, per language")
ecarts = []
for nom, lignes in lus.items():
    comptes = collections.defaultdict(lambda: [0, 0, 0])
    for (langue, phrase, attendu), (_, _, lu) in zip(attendus, lignes):
        if juste(lu, attendu):
            comptes[langue][0] += 1
        elif lu != "-":
            comptes[langue][1] += 1
            ecarts.append(f"  {nom} silently wrong : «{phrase}» read {lu}, expected {attendu}")
        else:
            comptes[langue][2] += 1
            ecarts.append(f"  {nom} missed : «{phrase}», expected {attendu}")
    ligne = "  ".join(f"{langue} {r:2d}/{w:2d}/{u:2d} of {r + w + u}"
                      for langue, (r, w, u) in comptes.items())
    print(f"{nom:12s} : {ligne}")
print("\n".join(ecarts))
PY
