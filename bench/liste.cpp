// The note window's list with 1 000 reminders (10 ringing, 490 to come, 500 notes), in this
// process under a private Xvfb: the first paint, one change (the refresh after a new note,
// a snooze, a done), and the resident memory once painted. CPU time is this process's, the
// part of a refresh the memo itself pays; the X server draws in its own process.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/rappel.h"
#include "core/temps.h"
#include "ecran_prive.h"
#include "i18n/traduction.h"
#include "ui/pinlet_principal.h"
#include "ui/positions.h"
#include "ui/tk/interpreteur.h"

namespace {

using namespace std::chrono_literals;
using namespace qova;

EcranPrive& ecran() {
    static EcranPrive e;
    return e;
}

core::Rappel rappel(int n, core::Statut statut, std::optional<core::Instant> echeance) {
    core::ChampsRappel c;
    c.id = "loc_" + std::to_string(n);
    c.body = "rappel numéro " + std::to_string(n) + " : appeler le garage pour la voiture";
    c.status = statut;
    if (echeance)
        c.due_at = core::a_la_seconde(*echeance);
    else
        c.kind = core::Nature::voro;
    return core::Rappel(c);
}

struct Listes {
    std::vector<core::Rappel> sonnent, a_venir, notes;
};

Listes mille() {
    Listes l;
    const auto maintenant = core::maintenant_utc();
    for (int i = 0; i < 10; ++i)
        l.sonnent.push_back(rappel(i, core::Statut::active, maintenant - 60s));
    for (int i = 10; i < 500; ++i)
        l.a_venir.push_back(
            rappel(i, core::Statut::scheduled, maintenant + std::chrono::minutes(i)));
    for (int i = 500; i < 1000; ++i)
        l.notes.push_back(rappel(i, core::Statut::scheduled, std::nullopt));
    return l;
}

long rss_ko() {
    std::ifstream f("/proc/self/status");
    for (std::string ligne; std::getline(f, ligne);)
        if (ligne.rfind("VmRSS:", 0) == 0) return std::stol(ligne.substr(6));
    return 0;
}

void BM_PremierAffichage1000(benchmark::State& state) {
    ecran();
    i18n::definir_langue("fr");
    ui::tk::Interpreteur tk;
    ui::Positions positions(ecran().home / "positions.json");
    const Listes l = mille();
    for (auto _ : state) {
        ui::PinletPrincipal fenetre(tk, positions, ui::Rappels{});
        fenetre.startup();
        fenetre.afficher(l.sonnent, l.a_venir, l.notes);
        tk.traiter_evenements();
        state.PauseTiming();
        state.counters["rss_mo"] = static_cast<double>(rss_ko()) / 1024.0;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PremierAffichage1000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One reminder changes (its body) among 1 000: the refresh the tick makes after it.
void BM_UnChangementSur1000(benchmark::State& state) {
    ecran();
    i18n::definir_langue("fr");
    ui::tk::Interpreteur tk;
    ui::Positions positions(ecran().home / "positions.json");
    ui::PinletPrincipal fenetre(tk, positions, ui::Rappels{});
    fenetre.startup();
    Listes l = mille();
    fenetre.afficher(l.sonnent, l.a_venir, l.notes);
    tk.traiter_evenements();
    int n = 0;
    for (auto _ : state) {
        l.notes[250].body = "note changée " + std::to_string(++n);
        fenetre.afficher(l.sonnent, l.a_venir, l.notes);
        tk.traiter_evenements();
    }
    state.counters["rss_mo"] = static_cast<double>(rss_ko()) / 1024.0;
}
BENCHMARK(BM_UnChangementSur1000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
