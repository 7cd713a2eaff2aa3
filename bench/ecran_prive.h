#pragma once

// A private X server (1920×1080) and a private HOME for a whole benchmark run: the window
// benchmarks never touch the user's screen or files. Started as root, the programs measured
// (and all they talk to but the X server) run as `nobody`, as a desktop user runs them: Xlib
// refuses every compose cache to root, whose starts would each parse the whole compose table
// into the heap. QOVA_BENCH_ROOT=1 keeps them as root, to compare with earlier figures.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/xvfb.h"

extern char** environ;

inline bool en_utilisateur() {
    return ::geteuid() == 0 && std::getenv("QOVA_BENCH_ROOT") == nullptr;
}

// `argv` run as that user when the benchmark runs as root.
inline std::vector<std::string> comme_utilisateur(std::vector<std::string> argv) {
    if (en_utilisateur())
        argv.insert(argv.begin(),
                    {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    return argv;
}

// Gives `dossier` and all it holds to that user when the benchmark runs as root.
inline void ceder(const std::filesystem::path& dossier) {
    if (!en_utilisateur()) return;
    const auto donner = [](const std::filesystem::path& p) {
        if (::lchown(p.c_str(), 65534, 65534)) throw std::runtime_error("chown " + p.string());
    };
    donner(dossier);
    for (const auto& entree : std::filesystem::recursive_directory_iterator(dossier))
        donner(entree.path());
}

struct EcranPrive {
    pid_t xvfb = 0;
    std::filesystem::path home;

    EcranPrive() {
        int tube[2];
        if (::pipe(tube)) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, tube[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> argv =
            qova::xvfb::arguments("1920x1080", 3, qova::xvfb::Reinitialisation::non);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        const int rc = ::posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc) throw std::runtime_error("cannot start Xvfb");
        ::close(tube[1]);
        ::setenv("DISPLAY", qova::xvfb::lire_affichage(tube[0]).c_str(), 1);

        char modele[] = "/tmp/qova-bench-XXXXXX";
        home = ::mkdtemp(modele);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
        // No session bus unless a benchmark starts one.
        ::mkdir((home / "run").c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    ~EcranPrive() {
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, nullptr, 0);
        std::error_code ignore;
        std::filesystem::remove_all(home, ignore);
    }
};
