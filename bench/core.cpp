// Reminder core under a realistic store of 10 000 reminders, most of them finished.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/moteur.h"
#include "core/storage.h"

namespace {

using namespace qova::core;
using namespace std::chrono;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Fixed instant that every date in the fixture is offset from and that the engine's clock returns,
// so each run sees the same reminders due, waiting or past.
const Instant T0 = Instant{sys_days{year{2026} / 9 / 8}} + hours{10};

// Builds one reminder in the shape the store imports. An absent `due` or `hidden` becomes an
// explicit JSON null instead of a missing key.
json rappel(int i, const char* status, const char* kind, std::optional<Instant> due,
            const char* source = "local", std::optional<std::string> hidden = std::nullopt) {
    // `i` makes the id unique, from loc_100000 to loc_109999 over 10 000 reminders. It also spaces
    // the creation times a minute apart; 10 000 minutes is under seven days, so all of them stay
    // well before T0.
    json r{{"body", "Rappel numéro " + std::to_string(i) + " : appeler le garage"},
           {"status", status},
           {"kind", kind},
           {"due_at", due ? json(iso(*due)) : json()},
           {"source", source},
           {"hidden_until", hidden ? json(*hidden) : json()},
           {"id", "loc_" + std::to_string(100000 + i)},
           {"created_at", iso(T0 - hours{24 * 200} + minutes{i})}};
    if (std::string(source) != "local") r["remote_id"] = std::to_string(i);
    return r;
}

// A store of 10 000 reminders gathered over years: nearly all finished, a few hundred waiting.
// `attente` sets how many wait to ring (scheduled or snoozed in the future); the ringing, memo and
// mirrored shares stay fixed and the finished ones fill the rest.
json export_10000(int attente = 250) {
    // With the default 250: 200 scheduled, 50 snoozed, 100 memos, 40 active, 200 mirrored, then 9
    // 410 done.
    json rappels = json::array();
    int i = 0;
    // `i` is captured by reference and runs on from one group to the next, so ids never repeat and
    // due offsets depend on the order of the calls.
    auto ajouter = [&](int n, auto fabrique) {
        for (int k = 0; k < n; ++k, ++i) rappels.push_back(fabrique(i));
    };
    // Reminder 0 falls due exactly at T0, the others one minute apart after it.
    ajouter(attente * 4 / 5,
            [](int i) { return rappel(i, "scheduled", "reminder", T0 + minutes{i}); });
    ajouter(attente / 5, [](int i) { return rappel(i, "snoozed", "reminder", T0 + minutes{i}); });
    ajouter(100, [](int i) { return rappel(i, "scheduled", "voro", std::nullopt); });
    ajouter(30, [](int i) { return rappel(i, "active", "reminder", T0 - minutes{i}); });
    ajouter(10, [](int i) {
        return rappel(i, "active", "reminder", T0 - minutes{i}, "local", iso(T0 + hours{1}));
    });
    ajouter(150, [](int i) { return rappel(i, "cancelled", "reminder", T0, "qova_core"); });
    // Overdue by an hour but mirrored: a test on the due date alone would pick these up.
    ajouter(50,
            [](int i) { return rappel(i, "scheduled", "reminder", T0 - hours{1}, "qova_core"); });
    // Must stay last: the count is taken from `i` once the other groups are in, which keeps the
    // total at 10 000.
    ajouter(10000 - i, [](int i) { return rappel(i, "done", "reminder", T0 - minutes{i}); });
    return json{{"format", 1}, {"rappels", rappels}};
}

// Scratch directory named after the process id. Declare it before any `Storage` placed in it:
// locals are destroyed in reverse order, so the store closes before its directory is deleted.
struct Dossier {
    fs::path racine = fs::temp_directory_path() / ("qova-bench-" + std::to_string(::getpid()));
    Dossier() { fs::create_directories(racine); }
    ~Dossier() { fs::remove_all(racine); }
};

// Each second the controller ticks and the desktop channel reads the three lists.
void BM_TickEtListes(benchmark::State& state) {
    Dossier d;
    Storage store(d.racine / "pinlet.sqlite3");
    store.importer(export_10000(static_cast<int>(state.range(0))));
    // The clock never advances, so no reminder comes due between iterations and each pass meets
    // the same data.
    MoteurRappels moteur(store, [] { return T0; });
    // Untimed first tick, so work done only once stays out of the figures.
    moteur.tick();
    for (auto _ : state) {
        auto sonnent = moteur.tick();
        benchmark::DoNotOptimize(sonnent);
        benchmark::DoNotOptimize(moteur.visibles());
        benchmark::DoNotOptimize(moteur.a_venir());
        benchmark::DoNotOptimize(moteur.notes());
    }
}
// The argument is `attente`: going from 250 to 2000 waiting reminders cuts the finished ones from
// 9 410 to 7 660.
BENCHMARK(BM_TickEtListes)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond);

// Baseline: the same pass with the tick reading every waiting reminder and deciding in C++.
void BM_TickEtListes_Lecture_Complete(benchmark::State& state) {
    Dossier d;
    Storage store(d.racine / "pinlet.sqlite3");
    store.importer(export_10000(static_cast<int>(state.range(0))));
    MoteurRappels moteur(store, [] { return T0; });
    moteur.tick();
    for (auto _ : state) {
        int echus = 0;
        // A missing due date counts as due, and is tested before the dereference.
        for (const Rappel& r : store.lister({Statut::scheduled, Statut::snoozed}))
            echus += r.est_local() && !r.est_voro() && (!r.due_at || *r.due_at <= T0);
        benchmark::DoNotOptimize(echus);
        benchmark::DoNotOptimize(moteur.visibles());
        benchmark::DoNotOptimize(moteur.a_venir());
        benchmark::DoNotOptimize(moteur.notes());
    }
}
BENCHMARK(BM_TickEtListes_Lecture_Complete)->Arg(250)->Arg(2000)->Unit(benchmark::kMillisecond);

void importer_dans(benchmark::State& state, bool fichier) {
    Dossier d;
    // Built once outside the loop, so generating the JSON is never timed.
    const json donnees = export_10000();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration imports into a new, empty store; timing covers the import alone, not
        // opening, closing or deleting.
        fs::path chemin = fichier ? d.racine / ("import-" + std::to_string(n++) + ".sqlite3")
                                  : fs::path(":memory:");
        auto store = std::make_unique<Storage>(chemin);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->importer(donnees));
        state.PauseTiming();
        // Closes the store before its file is removed, while the timer is still paused.
        store.reset();
        if (fichier) fs::remove(chemin);
        state.ResumeTiming();
    }
}

void BM_Importer(benchmark::State& state) {
    importer_dans(state, true);
}
BENCHMARK(BM_Importer)->Unit(benchmark::kMillisecond);

// Baseline: the same import into an in-memory store.
void BM_Importer_Memoire(benchmark::State& state) {
    importer_dans(state, false);
}
BENCHMARK(BM_Importer_Memoire)->Unit(benchmark::kMillisecond);

void BM_ExporterFichier(benchmark::State& state) {
    Dossier d;
    Storage store(d.racine / "pinlet.sqlite3");
    store.importer(export_10000());
    // Every iteration writes to the same path, so passes after the first find the previous export
    // there.
    for (auto _ : state) benchmark::DoNotOptimize(store.exporter_fichier(d.racine / "export.json"));
}
BENCHMARK(BM_ExporterFichier)->Unit(benchmark::kMillisecond);

// Baseline: reading the export map alone, without writing JSON text.
void BM_Exporter_Carte(benchmark::State& state) {
    Dossier d;
    Storage store(d.racine / "pinlet.sqlite3");
    store.importer(export_10000());
    for (auto _ : state) benchmark::DoNotOptimize(store.exporter());
}
BENCHMARK(BM_Exporter_Carte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
