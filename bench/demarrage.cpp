// Start and idle weight of the note window under a private Xvfb, against plain `wish` showing
// one label as the floor: time from exec to the window being mapped, resident memory 10 s
// after start, and CPU used over 60 s of idle. The memo starts over 100 stored reminders.
// BM_ReposSynchro weighs the memo with its tray icon shown (a private session bus with a
// test StatusNotifierWatcher) and sync off or on against a loopback companion service.
// Started as root, every program but the X server runs as an ordinary user (ecran_prive.h),
// and each program measured has started once before, leaving what a user's next start finds.
// Before Xlib, whose macros (Success, None) clash with its names.
#include <httplib.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/moteur.h"
#include "core/storage.h"
#include "ecran_prive.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t lancer(const std::vector<std::string>& commande) {
    std::vector<std::string> argv = comme_utilisateur(commande);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

void arreter(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

pid_t lancer_jusqua_carte(const std::vector<std::string>& argv);

// A private X server and a private HOME holding 100 reminders, for the whole run.
struct Banc {
    EcranPrive ecran;
    fs::path script_wish;

    Banc() {
        const fs::path& home = ecran.home;
        fs::create_directories(home / "config" / "qova-memo");
        std::ofstream(home / "config" / "qova-memo" / "config.json")
            << R"({"langue": "fr", "onboarding_fait": true})";
        script_wish = home / "label.tcl";
        std::ofstream(script_wish) << "label .l -text {QOVA Zozo}\npack .l\n";
        ceder(home);
        for (int i = 0; i < 100; ++i) {
            std::vector<std::string> note{QOVA_BINARY, "note",
                                          "rappel numéro " + std::to_string(i)};
            if (i % 2 == 0) note.insert(note.end(), {"--dans", std::to_string(60 + i) + "m"});
            int status = 0;
            ::waitpid(lancer(note), &status, 0);
        }
        for (const auto& argv : {memo(), wish()}) premier_demarrage(argv);
        if (en_utilisateur() && fs::is_empty(home / ".cache" / "qova-memo" / "compose"))
            throw std::runtime_error("the first start wrote no compose cache");
    }

    std::vector<std::string> memo() const { return {QOVA_BINARY, "run"}; }
    std::vector<std::string> wish() const { return {"wish", script_wish.string()}; }

    // A start that leaves what a user's next start finds (Xlib's compose cache among them).
    static void premier_demarrage(const std::vector<std::string>& argv) {
        const pid_t pid = lancer_jusqua_carte(argv);
        std::this_thread::sleep_for(2s);
        arreter(pid);
    }
};

Banc& banc() {
    static Banc b;
    return b;
}

std::vector<std::string> programme(int quel) {
    return quel == 0 ? banc().memo() : banc().wish();
}

// Starts the program and returns when its first top-level window is mapped.
pid_t lancer_jusqua_carte(const std::vector<std::string>& argv) {
    // The private server may still be settling right after it announced its number.
    Display* ecran = nullptr;
    for (int essai = 0; !ecran && essai < 50; ++essai) {
        ecran = XOpenDisplay(nullptr);
        if (!ecran) std::this_thread::sleep_for(100ms);
    }
    if (!ecran) throw std::runtime_error("no X display");
    XSelectInput(ecran, DefaultRootWindow(ecran), SubstructureNotifyMask);
    XSync(ecran, False);
    const pid_t pid = lancer(argv);
    for (XEvent e;;) {
        XNextEvent(ecran, &e);
        if (e.type == MapNotify) break;
    }
    XCloseDisplay(ecran);
    return pid;
}

void BM_ExecJusquaFenetre(benchmark::State& state) {
    const auto argv = programme(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto debut = std::chrono::steady_clock::now();
        const pid_t pid = lancer_jusqua_carte(argv);
        const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
        state.SetIterationTime(duree.count());
        arreter(pid);
    }
    state.SetLabel(state.range(0) == 0 ? "qova-memo" : "wish");
}
BENCHMARK(BM_ExecJusquaFenetre)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A "Name:   N kB" line of /proc/PID/status: VmRSS, and its parts RssAnon (heap, stacks) and
// RssFile (the program's and the libraries' pages).
long statut_ko(pid_t pid, const std::string& nom) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string ligne; std::getline(f, ligne);)
        if (ligne.rfind(nom + ":", 0) == 0) return std::stol(ligne.substr(nom.size() + 1));
    return 0;
}

long tics_cpu(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string texte((std::istreambuf_iterator<char>(f)), {});
    std::istringstream champs(texte.substr(texte.rfind(')') + 2));
    std::string champ;
    long utime = 0, stime = 0;
    for (int i = 3; champs >> champ; ++i) {
        if (i == 14) utime = std::stol(champ);
        if (i == 15) {
            stime = std::stol(champ);
            break;
        }
    }
    return utime + stime;
}

// Resident memory 10 s after start, then CPU over the next 60 s of idle.
void mesurer_repos(benchmark::State& state, const std::vector<std::string>& argv) {
    for (auto _ : state) {
        const pid_t pid = lancer_jusqua_carte(argv);
        std::this_thread::sleep_for(10s);
        state.counters["rss_Mo"] = statut_ko(pid, "VmRSS") / 1024.0;
        state.counters["anon_Mo"] = statut_ko(pid, "RssAnon") / 1024.0;
        state.counters["fichiers_Mo"] = statut_ko(pid, "RssFile") / 1024.0;
        state.counters["fils"] = static_cast<double>(statut_ko(pid, "Threads"));
        const long avant = tics_cpu(pid);
        std::this_thread::sleep_for(60s);
        const double secondes = static_cast<double>(tics_cpu(pid) - avant) / ::sysconf(_SC_CLK_TCK);
        state.counters["cpu_pct"] = 100.0 * secondes / 60.0;
        arreter(pid);
    }
}

// The memo's resident memory must stay under this guard: a run above it is reported as failed.
constexpr double GARDE_RSS_MO = 22.0;

void BM_Repos(benchmark::State& state) {
    const bool memo = state.range(0) == 0;
    mesurer_repos(state, programme(static_cast<int>(state.range(0))));
    state.SetLabel(memo ? "qova-memo" : "wish");
    if (memo && state.counters["rss_Mo"] > GARDE_RSS_MO)
        state.SkipWithError("resident memory above the guard");
}
BENCHMARK(BM_Repos)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

// A companion service on loopback listing three alerts, a private session bus and the tests'
// StatusNotifierWatcher on it, for the whole run.
struct Entourage {
    httplib::Server service;
    std::thread fil;
    int port = 0;
    pid_t bus = 0, watcher = 0;

    Entourage() {
        service.Get("/api/v1/alerts", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(R"({"alerts": [{"id": "1", "body": "Un", "version": 1},
                {"id": "2", "body": "Deux", "status": "snoozed", "due_at": "2099-01-01T00:00:00Z"},
                {"id": "3", "body": "Trois", "severity": "urgent"}]})",
                          "application/json");
        });
        port = service.bind_to_any_port("127.0.0.1");
        fil = std::thread([this] { service.listen_after_bind(); });
        demarrer_bus();
        watcher = lancer({"/usr/bin/python3", QOVA_BENCH_DIR "/../tests/e2e/watcher_sni.py",
                          (banc().ecran.home / "inscrits.txt").string()});
        std::this_thread::sleep_for(2s);  // the watcher owns its name
    }
    ~Entourage() {
        arreter(watcher);
        arreter(bus);
        service.stop();
        fil.join();
    }

    void demarrer_bus() {
        int tube[2];
        if (::pipe(tube)) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
        std::vector<std::string> argv =
            comme_utilisateur({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (::posix_spawnp(&bus, args[0], &actions, nullptr, args.data(), environ))
            throw std::runtime_error("cannot start dbus-daemon");
        posix_spawn_file_actions_destroy(&actions);
        ::close(tube[1]);
        std::string adresse;
        for (char c; ::read(tube[0], &c, 1) == 1 && c != '\n';) adresse += c;
        ::close(tube[0]);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", adresse.c_str(), 1);
    }
};

void BM_ReposSynchro(benchmark::State& state) {
    static Entourage entourage;
    const bool synchro = state.range(0) == 1;
    const fs::path config = banc().ecran.home / "config" / "qova-memo" / "config.json";
    std::ofstream(config) << R"({"langue": "fr", "onboarding_fait": true, "sync": {"qova_core": )"
                          << R"({"enabled": )" << (synchro ? "true" : "false")
                          << R"(, "url": "http://127.0.0.1:)" << entourage.port << R"("}}})";
    mesurer_repos(state, programme(0));
    std::ofstream(config) << R"({"langue": "fr", "onboarding_fait": true})";
    state.SetLabel(synchro ? "tray, sync on" : "tray, sync off");
}
BENCHMARK(BM_ReposSynchro)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
