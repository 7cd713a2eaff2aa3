#!/usr/bin/env bash
# Times the store's one-shot commands against sqlite3 doing the same work on the same data,
# with hyperfine, and writes the tables to build-bench/store-results/. Run on a quiet machine.
#   scripts/bench-store.sh            # build an optimised program, then measure
#   QOVA=path/to/qova-memo scripts/bench-store.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QOVA:-}" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOVA_TESTS=OFF >/dev/null
  cmake --build build-bench --target qova-memo
  QOVA=$PWD/build-bench/qova-memo
fi
resultats=$PWD/build-bench/store-results
mkdir -p "$resultats"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
RUNS=${RUNS:-30}
export TZ=Europe/Paris LANG=C.UTF-8 LC_ALL=C.UTF-8

# A store of $1 reminders, made by the program and filled by sqlite3; prints its HOME.
store() {
  local n=$1 home
  home=$(mktemp -d "$travail/home-$1-XXXXXX")
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
    "$QOVA" liste >/dev/null
  sqlite3 "$home/data/qova-memo/pinlet.sqlite3" "
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $n)
    INSERT INTO reminders (id, body, status, due_at, created_at, updated_at, kind)
    SELECT printf('loc_%020d', i), 'rappel numéro ' || i, 'scheduled',
           strftime('%Y-%m-%dT%H:%M:%SZ', '2027-01-01', '+' || i || ' minutes'),
           '2026-12-01T08:00:00Z', '2026-12-01T08:00:00Z', 'reminder' FROM n;"
  cp "$home/data/qova-memo/pinlet.sqlite3" "$home/data/qova-memo/reference.sqlite3"
  echo "$home"
}

qova() {  # the program's command line in HOME $1
  local home=$1
  shift
  echo "env HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state $QOVA $*"
}

# Runs $2... with HOME $1 and its folders. Given to hyperfine itself, the environment reaches
# the program and its sqlite3 baseline alike, and neither is started through another program.
dans() {
  local home=$1
  shift
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state "$@"
}

INSERT="PRAGMA journal_mode=WAL; INSERT INTO reminders (id, body, status, created_at, updated_at, kind) VALUES (lower(hex(randomblob(12))), 'x', 'scheduled', '2026-12-15T08:00:00Z', '2026-12-15T08:00:00Z', 'voro');"
SELECTION="SELECT body, title, severity, status, due_at, source, remote_id, remote_version, hidden_until, kind, id, created_at, updated_at FROM reminders ORDER BY COALESCE(due_at, created_at), created_at, id"

# Goal: note x <= 1.5 x a one-row sqlite3 insert into a WAL file in the same folder.
for n in 10000 200000; do
  h=$(store $n)
  dans "$h" hyperfine -N --warmup 5 --min-runs $RUNS --export-markdown "$resultats/note-$n.md" --export-json "$resultats/note-$n.json" \
    -n "qova-memo note x ($n)" "$QOVA note x" \
    -n "sqlite3 insert ($n)" "sqlite3 $h/data/qova-memo/reference.sqlite3 \"$INSERT\""
done

# Goal: liste <= 2 x sqlite3 selecting the same rows in the same order.
h=$(store 10000)
dans "$h" hyperfine -N --warmup 3 --min-runs $RUNS --export-markdown "$resultats/liste-10000.md" --export-json "$resultats/liste-10000.json" \
  -n "qova-memo liste (10000)" "$QOVA liste" \
  -n "sqlite3 select (10000)" "sqlite3 $h/data/qova-memo/reference.sqlite3 \"$SELECTION\""

# Goal: terminer of an unknown id at 200 000 reminders <= 2 x the same at 1 000.
petit=$(store 1000)
grand=$(store 200000)
hyperfine -N -i --warmup 5 --min-runs $RUNS --export-markdown "$resultats/terminer.md" --export-json "$resultats/terminer.json" \
  -n "terminer inconnu (1000)" "$(qova "$petit" terminer loc_absent)" \
  -n "terminer inconnu (200000)" "$(qova "$grand" terminer loc_absent)"

cat "$resultats"/*.md
# Medians resist the odd slow start better than means: the first command's median over the
# second's, for each table.
for j in "$resultats"/*.json; do
  jq -r '.results | "\(.[0].command) / \(.[1].command): medians \(.[0].median * 1000 | . * 100 | round / 100) / \(.[1].median * 1000 | . * 100 | round / 100) ms = \(.[0].median / .[1].median | . * 100 | round / 100)x"' "$j"
done
