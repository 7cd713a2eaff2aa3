#pragma once

// The real program under the test X server, started with `run` in a private home, and the
// helpers the end-to-end tests drive it with: the command line, the widget inspection, xdotool.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/chemins.h"
#include "support/process.h"
#include "support/temp_home.h"

namespace qova::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One widget as the program's test inspection describes it.
struct Widget {
    std::string chemin, classe;
    bool visible = false;
    int x = 0, y = 0, largeur = 0, hauteur = 0;
    std::string texte;
};

std::vector<std::string> champs(const std::string& ligne) {
    std::vector<std::string> out;
    std::stringstream flux(ligne);
    for (std::string champ; std::getline(flux, champ, '\t');) out.push_back(champ);
    return out;
}

bool attendre_que(const std::function<bool()>& condition, std::chrono::milliseconds delai) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (std::chrono::steady_clock::now() < fin) {
        if (condition()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return condition();
}

std::string texte_fr(const std::string& cle) {
    std::ifstream f(fs::path(dossier_source()) / "share" / "i18n" / "fr.json");
    return nlohmann::json::parse(f).at(cle).get<std::string>();
}

class Memo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under scripts/test-env.sh";
        env_ = home_.env();
        env_["QOVA_INSPECTION"] = inspection().string();
        if (HasFatalFailure()) return;
        demarrer_avec(R"({"langue": "fr", "onboarding_fait": true})");
    }

    void TearDown() override { arreter(); }

    void demarrer_avec(const std::string& config) {
        fs::create_directories(fichier_config().parent_path());
        ecrire_fichier(fichier_config(), config);
        pid_ = demarrer();
        ASSERT_TRUE(attendre_que([&] { return fenetre_visible(); }, 15s))
            << lire_fichier(home_.root() / "sortie.txt");
    }

    // Ends the running instance the way a session logout does; its exit status.
    int arreter() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = attendre(pid_, 10s);
        if (status < 0) {
            ::kill(pid_, SIGKILL);
            attendre(pid_, 5s);
        }
        pid_ = -1;
        return status;
    }

    fs::path fichier_config() const { return home_.config() / "qova-memo" / "config.json"; }
    fs::path fichier_pid() const { return home_.state() / "qova-memo" / "pinlet.pid"; }
    fs::path journal() const { return home_.state() / "qova-memo" / "logs" / "qova-voro.log"; }

    int demarrer() {
        // A description left by an earlier instance must not pass for the new one's window.
        fs::remove(inspection());
        return lancer({binaire_qova(), "run"}, env_, (home_.root() / "sortie.txt").string());
    }

    Resultat cli(const std::vector<std::string>& arguments) { return qova(arguments, env_); }

    fs::path inspection() const { return home_.root() / "widgets.tsv"; }

    std::vector<Widget> widgets() {
        std::vector<Widget> out;
        std::stringstream flux(lire_fichier(inspection()));
        for (std::string ligne; std::getline(flux, ligne);) {
            auto c = champs(ligne);
            if (c.size() < 7) continue;
            c.resize(8);
            out.push_back({c[0], c[1], c[2] == "1", std::stoi(c[3]), std::stoi(c[4]),
                           std::stoi(c[5]), std::stoi(c[6]), c[7]});
        }
        return out;
    }

    std::optional<Widget> widget_visible(const std::string& texte) {
        for (const Widget& w : widgets())
            if (w.visible && w.texte == texte) return w;
        return std::nullopt;
    }

    void cliquer(const Widget& w) {
        const int x = w.x + w.largeur / 2, y = w.y + w.hauteur / 2;
        ASSERT_EQ(executer({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y),
                            "click", "1"})
                      .status,
                  0);
    }

    // Waits for a visible widget showing `texte` whose path is not among `deja`.
    std::optional<Widget> attendre_widget(const std::string& texte,
                                          const std::vector<std::string>& deja = {}) {
        std::optional<Widget> trouve;
        attendre_que(
            [&] {
                for (const Widget& w : widgets())
                    if (w.visible && w.texte == texte &&
                        std::find(deja.begin(), deja.end(), w.chemin) == deja.end()) {
                        trouve = w;
                        return true;
                    }
                return false;
            },
            5s);
        return trouve;
    }

    // Makes a reminder ring now and waits for its card.
    void faire_sonner(const std::string& corps) {
        ASSERT_EQ(cli({"note", corps, "--dans", "0s"}).status, 0);
        ASSERT_TRUE(attendre_widget(corps));
        ASSERT_TRUE(attendre_widget(texte_fr("alerte.reporter")));
    }

    bool fenetre_visible() {
        return !executer({"xdotool", "search", "--onlyvisible", "--name", "^QOVA Zozo$"}, {}, {},
                         5s)
                    .out.empty();
    }

    // The id of the only reminder whose line in `liste` holds `corps`, and that line.
    std::string ligne_de(const std::string& corps) {
        std::stringstream flux(cli({"liste"}).out);
        for (std::string ligne; std::getline(flux, ligne);)
            if (ligne.find(corps) != std::string::npos) return ligne;
        return {};
    }

    // Window ids from the top of the stacking order down (no window manager runs).
    std::vector<std::string> empilement() {
        std::vector<std::string> ids;
        std::stringstream flux(executer({"xwininfo", "-root", "-children"}).out);
        for (std::string ligne; std::getline(flux, ligne);) {
            const auto debut = ligne.find("0x");
            if (debut != std::string::npos)
                ids.push_back(ligne.substr(debut, ligne.find(' ', debut) - debut));
        }
        return ids;
    }

    int rang(const std::string& nom) {
        const auto r = executer({"xdotool", "search", "--onlyvisible", "--name", nom});
        std::stringstream flux(r.out);
        long id = 0;
        if (!(flux >> id)) return -1;
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", id);
        const auto ids = empilement();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == hex) return static_cast<int>(i);
        return -1;
    }

    TempHome home_;
    std::map<std::string, std::string> env_;
    int pid_ = -1;
};

}  // namespace
}  // namespace qova::test
