#pragma once

// A private X server of a chosen size, optionally with a small window manager, for the tests
// that depend on the screen size or on a manager honouring window states. Tk keeps its display
// connections until the process ends and dies on a server that goes away first, so each server
// lives as long as the test process: the children are told to end with it.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace qova::test {

class EcranPrive {
  public:
    // The server of that size (and manager), started at first use.
    static const EcranPrive& partage(const std::string& taille, bool gestionnaire = false) {
        static std::map<std::pair<std::string, bool>, std::unique_ptr<EcranPrive>> ecrans;
        auto& e = ecrans[{taille, gestionnaire}];
        if (!e) e.reset(new EcranPrive(taille, gestionnaire));
        return *e;
    }

    const std::string& nom() const { return nom_; }

  private:
    EcranPrive(const std::string& taille, bool gestionnaire) {
        int tube[2];
        if (pipe(tube) != 0) throw std::runtime_error("pipe");
        auto fd = std::to_string(tube[1]);
        xvfb_ =
            lancer({"Xvfb", "-displayfd", fd, "-screen", "0", taille + "x24", "-nolisten", "tcp"},
                   tube[0]);
        close(tube[1]);
        std::string lu;
        char c;
        while (read(tube[0], &c, 1) == 1 && c != '\n') lu += c;
        close(tube[0]);
        if (lu.empty()) throw std::runtime_error("Xvfb n'a pas démarré");
        nom_ = ":" + lu;
        if (gestionnaire) {
            wm_ = lancer({"openbox", "--sm-disable"}, -1, "DISPLAY=" + nom_);
            for (int i = 0; i < 100; ++i) {
                auto r = executer({"xprop", "-display", nom_, "-root", "_NET_SUPPORTING_WM_CHECK"});
                if (r.out.find("window id") != std::string::npos) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    // fork + exec rather than posix_spawn: the child must ask to die with this process.
    static pid_t lancer(std::vector<std::string> argv, int a_fermer,
                        const std::string& ajout = {}) {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("lancement impossible : " + argv[0]);
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (a_fermer >= 0) close(a_fermer);
            int nul = open("/dev/null", O_WRONLY);
            dup2(nul, 2);
            if (!ajout.empty()) putenv(const_cast<char*>(ajout.c_str()));
            execvp(args[0], args.data());
            _exit(127);
        }
        return pid;
    }

    pid_t xvfb_ = -1, wm_ = -1;
    std::string nom_;
};

}  // namespace qova::test
