#pragma once

// A private X server of a chosen size, optionally with a small window manager, for the tests
// that depend on the screen size or on a manager honouring window states. Tk keeps its display
// connections until the process ends and dies on a server that goes away first, so each server
// lives as long as the test process: it is never destroyed, and its children die with it.
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/attente.h"
#include "support/process.h"
#include "support/xvfb.h"

namespace qova::test {

class EcranPrive {
  public:
    // The server of that size (and manager), started at first use.
    static const EcranPrive& partage(const std::string& taille, bool gestionnaire = false) {
        static auto* ecrans = new std::map<std::pair<std::string, bool>, EcranPrive*>;
        auto& e = (*ecrans)[{taille, gestionnaire}];
        if (!e) e = new EcranPrive(taille, gestionnaire);
        return *e;
    }

    const std::string& nom() const { return nom_; }

  private:
    EcranPrive(const std::string& taille, bool gestionnaire) {
        int tube[2];
        if (pipe2(tube, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        xvfb_ = std::make_unique<Enfant>(xvfb::arguments(taille, tube[1]),
                                         std::map<std::string, std::string>{},
                                         std::vector<Redirection>{{tube[1], tube[1]}});
        close(tube[1]);
        nom_ = xvfb::lire_affichage(tube[0]);
        if (gestionnaire) {
            wm_ = std::make_unique<Enfant>(std::vector<std::string>{"openbox", "--sm-disable"},
                                           std::map<std::string, std::string>{{"DISPLAY", nom_}});
            const bool present = attendre_que([&] {
                auto r = executer({"xprop", "-display", nom_, "-root", "_NET_SUPPORTING_WM_CHECK"});
                return r.out.find("window id") != std::string::npos;
            });
            if (!present) throw std::runtime_error("the window manager never appeared on " + nom_);
        }
    }

    std::unique_ptr<Enfant> xvfb_, wm_;
    std::string nom_;
};

}  // namespace qova::test
