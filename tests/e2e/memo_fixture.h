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
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/attente.h"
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
    std::string police;  // the family its font really uses
};

std::vector<std::string> champs(const std::string& ligne) {
    std::vector<std::string> out;
    std::stringstream flux(ligne);
    for (std::string champ; std::getline(flux, champ, '\t');) out.push_back(champ);
    return out;
}

// The program's text `cle` in `langue`.
std::string texte_de(const std::string& langue, const std::string& cle) {
    std::ifstream f(fs::path(dossier_source()) / "share" / "i18n" / (langue + ".json"));
    return nlohmann::json::parse(f).at(cle).get<std::string>();
}

std::string texte_fr(const std::string& cle) {
    return texte_de("fr", cle);
}

// A catalogue text with the product's name in its "{app}" place, as the window shows it.
inline std::string avec_app(std::string texte) {
    const auto place = texte.find("{app}");
    if (place != std::string::npos) texte.replace(place, 5, "QOVA Zozo");
    return texte;
}

class Memo : public ::testing::Test {
  protected:
    void SetUp() override {
        env_ = home_.env();
        env_["QOVA_INSPECTION"] = inspection().string();
        demarrer_avec(R"({"langue": "fr", "onboarding_fait": true})");
    }

    void demarrer_avec(const std::string& config) {
        fs::create_directories(fichier_config().parent_path());
        ecrire_fichier(fichier_config(), config);
        relancer();
    }

    // Starts the program and waits for its window, which the test then follows by its id.
    // Tk does not name its process on its windows: no other window of that title may be shown
    // when it starts, or a window another program left behind could pass for this one's.
    void relancer() {
        ASSERT_TRUE(attendre_que([&] { return fenetres_qova().empty(); }))
            << "a window of another instance is still shown";
        programme_ = demarrer();
        ASSERT_TRUE(attendre_que([&] {
            const auto ids = fenetres_qova();
            if (ids.size() == 1) fenetre_ = ids.front();
            return ids.size() == 1;
        })) << "the window never appeared\n"
            << lire_fichier(home_.root() / "sortie.txt");
    }

    // Ends the running instance the way a session logout does; its exit status (that of the
    // kill when it did not end in time).
    int arreter() {
        if (!programme_) return -1;
        const int status = programme_->arreter(SIGTERM, 20s);
        programme_.reset();
        return status;
    }

    fs::path fichier_config() const { return home_.config() / "qova-memo" / "config.json"; }
    fs::path fichier_pid() const { return home_.state() / "qova-memo" / "pinlet.pid"; }
    fs::path journal() const { return home_.state() / "qova-memo" / "logs" / "qova-voro.log"; }

    std::unique_ptr<Enfant> demarrer() {
        // A description left by an earlier instance must not pass for the new one's window.
        fs::remove(inspection());
        const std::string sortie = (home_.root() / "sortie.txt").string();
        return std::make_unique<Enfant>(std::vector<std::string>{binaire_, "run"}, env_,
                                        std::vector<Redirection>{{1, -1, sortie}, {2, -1, sortie}});
    }

    Resultat cli(const std::vector<std::string>& arguments) { return qova(arguments, env_); }

    fs::path inspection() const { return home_.root() / "widgets.tsv"; }

    std::vector<Widget> widgets() {
        std::vector<Widget> out;
        std::stringstream flux(lire_fichier(inspection()));
        for (std::string ligne; std::getline(flux, ligne);) {
            auto c = champs(ligne);
            if (c.size() < 7) continue;
            c.resize(9);
            out.push_back({c[0], c[1], c[2] == "1", std::stoi(c[3]), std::stoi(c[4]),
                           std::stoi(c[5]), std::stoi(c[6]), c[7], c[8]});
        }
        return out;
    }

    // The widget holding the keyboard focus, as the last description says.
    std::string focus() {
        const std::string contenu = lire_fichier(inspection());
        const auto debut = contenu.rfind("\nfocus\t");
        if (debut == std::string::npos) return {};
        const auto chemin = debut + 7;
        return contenu.substr(chemin, contenu.find('\n', chemin) - chemin);
    }

    // Waits until the keyboard goes to `w`: keys typed before would be lost.
    ::testing::AssertionResult au_clavier(const Widget& w) {
        if (attendre_que([&] { return focus() == w.chemin; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the keyboard went to \"" << focus() << "\", not " << w.chemin;
    }

    // What the text box `chemin` holds, as the last description says.
    std::string contenu(const std::string& chemin) {
        std::stringstream flux(lire_fichier(inspection()));
        for (std::string ligne; std::getline(flux, ligne);)
            if (auto c = champs(ligne); c.size() >= 2 && c[0] == "contenu" && c[1] == chemin)
                return c.size() > 2 ? c[2] : std::string();
        return {};
    }

    std::optional<Widget> widget_visible(const std::string& texte) {
        for (const Widget& w : widgets())
            if (w.visible && w.texte == texte) return w;
        return std::nullopt;
    }

    // Clicks the middle of `w` with the real pointer; false (the test failed) when it could not.
    bool cliquer(const Widget& w) {
        const int x = w.x + w.largeur / 2, y = w.y + w.hauteur / 2;
        const auto r = executer(
            {"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
        if (r.status != 0) ADD_FAILURE() << "xdotool failed: " << r.err;
        return r.status == 0;
    }

    // Waits for a visible widget showing `texte` whose path is not among `deja`; a test
    // failure names the missing text when it never shows.
    std::optional<Widget> attendre_widget(const std::string& texte,
                                          const std::vector<std::string>& deja = {}) {
        std::optional<Widget> trouve;
        attendre_que([&] {
            for (const Widget& w : widgets())
                if (w.visible && w.texte == texte &&
                    std::find(deja.begin(), deja.end(), w.chemin) == deja.end()) {
                    trouve = w;
                    return true;
                }
            return false;
        });
        if (!trouve) ADD_FAILURE() << "no visible widget shows \"" << texte << "\"";
        return trouve;
    }

    // Waits for the widget showing `texte` and clicks it; false (the test failed) without it.
    bool cliquer_sur(const std::string& texte, const std::vector<std::string>& deja = {}) {
        auto w = attendre_widget(texte, deja);
        return w && cliquer(*w);
    }

    // Runs xdotool with `actions`; a failure fails the test.
    void xdotool(std::vector<std::string> actions) {
        actions.insert(actions.begin(), "xdotool");
        ASSERT_EQ(executer(actions).status, 0);
    }

    // The visible input box.
    std::optional<Widget> boite() {
        std::optional<Widget> trouvee;
        attendre_que([&] {
            for (const Widget& w : widgets())
                if (w.visible && w.classe == "Text") trouvee = w;
            return trouvee.has_value();
        });
        if (!trouvee) ADD_FAILURE() << "no input box";
        return trouvee;
    }

    // Clicks into the input box (which takes real keyboard focus) and types a sentence.
    void taper(const std::string& phrase) {
        auto b = boite();
        ASSERT_TRUE(b);
        cliquer(*b);
        ASSERT_TRUE(au_clavier(*b));
        xdotool({"type", "--delay", "15", phrase});
    }

    // Makes a reminder ring now and waits for its card.
    void faire_sonner(const std::string& corps) {
        ASSERT_EQ(cli({"note", corps, "--dans", "0s"}).status, 0);
        ASSERT_TRUE(attendre_widget(corps));
        ASSERT_TRUE(attendre_widget(texte_fr("alerte.reporter")));
    }

    // Opens the snooze menu of the ringing card and clicks its entry `entree` (a text key).
    void choisir_dans_le_menu(const std::string& entree) {
        ASSERT_TRUE(cliquer_sur(texte_fr("alerte.reporter")));
        ASSERT_TRUE(cliquer_sur(texte_fr(entree))) << "no snooze menu";
    }

    // Waits until the store says the reminder `corps` is snoozed.
    ::testing::AssertionResult reporte(const std::string& corps) {
        if (attendre_que([&] { return ligne_de(corps).find(" snoozed ") != std::string::npos; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not snoozed: " << ligne_de(corps);
    }

    // The shown windows titled `nom`, by id.
    std::vector<long> fenetres(const std::string& nom) {
        std::stringstream flux(
            executer({"xdotool", "search", "--onlyvisible", "--name", nom}, {}, {}, 10s).out);
        std::vector<long> ids;
        for (long id = 0; flux >> id;) ids.push_back(id);
        return ids;
    }
    std::vector<long> fenetres_qova() { return fenetres("^QOVA Zozo$"); }

    // This test's program shows its window.
    bool fenetre_visible() {
        const auto ids = fenetres_qova();
        return std::find(ids.begin(), ids.end(), fenetre_) != ids.end();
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

    // The place of window `id` in the stacking order; -1 when it is not there.
    int rang(long id) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", id);
        const auto ids = empilement();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == hex) return static_cast<int>(i);
        return -1;
    }

    TempHome home_;
    std::string binaire_ = binaire_qova();  // the program `run` starts
    std::map<std::string, std::string> env_;
    std::unique_ptr<Enfant> programme_;
    long fenetre_ = 0;
};

}  // namespace
}  // namespace qova::test
