// The note window's list with 1 000 reminders (10 ringing, 490 to come, 500 notes), in this
// process under a private Xvfb: the first paint, one change (the refresh after a new note,
// a snooze, a done), and the resident memory once painted. CPU time is this process's, the
// part of a refresh the memo itself pays; the X server draws in its own process.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/rappel.h"
#include "core/temps.h"
#include "i18n/traduction.h"
#include "ui/pinlet_principal.h"
#include "ui/positions.h"
#include "ui/tk/interpreteur.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace qova;

// A private X server and HOME for the whole run.
struct Ecran {
    pid_t xvfb = 0;
    fs::path home;

    Ecran() {
        int tube[2];
        if (::pipe(tube)) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, tube[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> argv{"Xvfb", "-displayfd",   "3",         "-screen",
                                      "0",    "1920x1080x24", "-nolisten", "tcp"};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (::posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, args.data(), environ))
            throw std::runtime_error("cannot start Xvfb");
        ::close(tube[1]);
        std::string numero;
        char c;
        while (::read(tube[0], &c, 1) == 1 && c != '\n') numero += c;
        ::close(tube[0]);
        ::setenv("DISPLAY", (":" + numero).c_str(), 1);
        char modele[] = "/tmp/qova-bench-XXXXXX";
        home = ::mkdtemp(modele);
        ::setenv("HOME", home.c_str(), 1);
        i18n::definir_langue("fr");
    }
    ~Ecran() {
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, nullptr, 0);
        std::error_code ignore;
        fs::remove_all(home, ignore);
    }
};

Ecran& ecran() {
    static Ecran e;
    return e;
}

core::Rappel rappel(int n, const std::string& statut, std::optional<core::Instant> echeance) {
    core::ChampsRappel c;
    c.id = "loc_" + std::to_string(n);
    c.body = "rappel numéro " + std::to_string(n) + " : appeler le garage pour la voiture";
    c.status = statut;
    if (echeance)
        c.due_at = core::iso(*echeance);
    else
        c.kind = "voro";
    return core::Rappel(c);
}

struct Listes {
    std::vector<core::Rappel> sonnent, a_venir, notes;
};

Listes mille() {
    Listes l;
    const auto maintenant = core::maintenant_utc();
    for (int i = 0; i < 10; ++i) l.sonnent.push_back(rappel(i, "active", maintenant - 60s));
    for (int i = 10; i < 500; ++i)
        l.a_venir.push_back(rappel(i, "scheduled", maintenant + std::chrono::minutes(i)));
    for (int i = 500; i < 1000; ++i) l.notes.push_back(rappel(i, "scheduled", std::nullopt));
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
