#pragma once

// A real note window under the test X server, with a callback table that records each call.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rappel.h"
#include "core/temps.h"
#include "i18n/traduction.h"
#include "pilotage.h"
#include "support/temp_home.h"
#include "ui/pinlet_principal.h"
#include "ui/positions.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

namespace qova::test {

using namespace std::chrono_literals;

inline core::Rappel rappel(std::string id, std::string corps,
                           core::Statut statut = core::Statut::scheduled,
                           std::optional<core::Instant> echeance = std::nullopt,
                           core::Niveau niveau = core::Niveau::normal) {
    core::ChampsRappel c;
    c.id = std::move(id);
    c.body = std::move(corps);
    c.status = statut;
    c.severity = niveau;
    if (echeance)
        c.due_at = core::a_la_seconde(*echeance);
    else
        c.kind = core::Nature::voro;
    return core::Rappel(c);
}

class FenetreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "Europe/Paris", 1);
        tzset();
        i18n::definir_langue("fr");
        creer();
    }

    void creer(ui::Reglages reglages = {}) {
        fenetre.reset();
        ui::Rappels r;
        r.on_saisie = [this](const std::string& t) { appels.push_back("saisie " + t); };
        r.on_compris = [this](const std::string& id) { appels.push_back("compris " + id); };
        r.on_supprimer = [this](const std::string& id) { appels.push_back("supprimer " + id); };
        r.on_reporter = [this](const std::string& id, int s) {
            appels.push_back("reporter " + id + " " + std::to_string(s));
        };
        r.on_reporter_a = [this](const std::string& id, core::Instant m) {
            appels.push_back("reporter_a " + id);
            instant = m;
        };
        r.on_modifier = [this](const std::string& id, const std::string& t) {
            appels.push_back("modifier " + id + " " + t);
        };
        r.on_masquer = [this] { appels.push_back("masquer"); };
        r.on_parametres = [this] { appels.push_back("parametres"); };
        r.on_micro = [this] { appels.push_back("micro"); };
        fenetre = std::make_unique<ui::PinletPrincipal>(tk, positions, r, reglages);
        fenetre->startup();
        ASSERT_TRUE(visible(tk, fenetre->fenetre()));
    }

    // Every widget under `racine`, depth first, as "Class|text" (text only for labels).
    std::vector<std::string> arbre(const ui::tk::Widget& racine) {
        std::vector<std::string> sortie;
        for (const auto& w : racine.enfants()) {
            auto classe = w.classe();
            sortie.push_back(classe == "Label" ? "Label|" + w.option("-text") : classe);
            for (auto& s : arbre(w)) sortie.push_back(s);
        }
        return sortie;
    }

    // Every label under `racine`, depth first.
    std::vector<ui::tk::Widget> labels(const ui::tk::Widget& racine) {
        std::vector<ui::tk::Widget> sortie;
        for (const auto& w : racine.enfants()) {
            if (w.classe() == "Label") sortie.push_back(w);
            for (auto& s : labels(w)) sortie.push_back(s);
        }
        return sortie;
    }

    ui::tk::Widget label(const std::string& texte, int rang = 0) {
        for (const auto& l : labels(fenetre->fenetre()))
            if (l.option("-text") == texte && rang-- == 0) return l;
        ADD_FAILURE() << "pas de label " << texte;
        return {};
    }

    void cliquer(const ui::tk::Widget& w) {
        tk.traiter_evenements();
        tk.eval({"event", "generate", w.chemin(), "<ButtonPress-1>"});
        // A real release carries the button's own state; without it Tk keeps its implicit grab.
        // A button whose press rebuilt it is gone by then, as after a real click.
        tk.essayer({"event", "generate", w.chemin(), "<ButtonRelease-1>", "-state", 256});
        tk.traiter_evenements();
    }

    std::string bande() { return fenetre->bande().option("-bg"); }

    // Real pointer and keyboard input through the X server.
    void souris(const std::vector<std::string>& actions) { ASSERT_TRUE(xdotool(tk, actions)); }

    // Clicks a button of the wheel over the middle of a widget.
    void molette(const ui::tk::Widget& w, int bouton) {
        souris({"mousemove", std::to_string(w.winfo("rootx") + w.winfo("width") / 2),
                std::to_string(w.winfo("rooty") + w.winfo("height") / 2), "click",
                std::to_string(bouton)});
    }

    TempHome home;
    ui::tk::Interpreteur tk;
    ui::Positions positions{home.state() / "positions.json"};
    std::vector<std::string> appels;
    std::optional<core::Instant> instant;
    std::unique_ptr<ui::PinletPrincipal> fenetre;
};

}  // namespace qova::test
