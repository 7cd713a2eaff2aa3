/*
 * Gives each test its own temporary home, platform object and Tcl interpreter, plus helpers that
 * write the configuration, operate widgets and read back what they hold. A test usually writes
 * config.json, builds a context with `contexte`, changes its callbacks if needed and passes it to
 * `ouvrir`. The context's callbacks record saves and opened addresses in the fixture, where the
 * test checks them afterwards.
 */
#pragma once

// The settings window and the assistant on a real Tk, over a real platform object in a private
// home: its config.json, its autostart folder and (under scripts/test-env.sh) its keyring.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/services_parametres.h"
#include "i18n/traduction.h"
#include "pilotage.h"
#include "platform/files/config.h"
#include "platform/system/base.h"
#include "support/temp_home.h"
#include "ui/parametres.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

namespace qova::test {

namespace fs = std::filesystem;

class ParametresTest : public ::testing::Test {
  protected:
    // French is set because some tests compare literal French text. A derived SetUp must call this
    // one before it uses the platform object.
    void SetUp() override {
        i18n::definir_langue("fr");
        plate->preparer();
    }

    fs::path fichier_config() const { return plate->config_dir() / "config.json"; }
    fs::path fichier_autostart() const { return home.config() / "autostart" / "qova-voro.desktop"; }

    void ecrire_config(const std::string& json) { ecrire_fichier(fichier_config(), json); }
    // Reads the file again at each call, so it shows what was saved, not what the window holds. A
    // missing key reads as null, while a missing or malformed file makes the parse throw.
    nlohmann::json config() const { return nlohmann::json::parse(lire_fichier(fichier_config())); }

    ui::ContexteParametres contexte() {
        ui::ContexteParametres ctx;
        ctx.plate = plate.get();
        ctx.config = fichier_config();
        // The path contains a space, hence the quotes inside the string.
        ctx.commande_lancement = "\"/opt/qova memo/qova-memo\" run";
        ctx.apres_sauvegarde = [this] { ++rechargements; };
        ctx.ouvrir = [this](const std::string& url) {
            ouverts.push_back(url);
            return true;
        };
        ctx.url_produit = [] { return std::string("https://qova-tech.example/voro/"); };
        ctx.ia = app::services_ia(travaux);
        return ctx;
    }

    ui::FenetreParametres& ouvrir(ui::ContexteParametres ctx) {
        auto& f = ui::ouvrir_parametres(instance, tk, std::move(ctx));
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(visible(tk, f.fenetre()));
        return f;
    }
    ui::FenetreParametres& ouvrir() { return ouvrir(contexte()); }

    // What a field's Tcl variable holds, and typing into it.
    std::string valeur(const ui::tk::Widget& champ) {
        return tk.eval({"set", champ.option("-textvariable")});
    }
    void saisir(const ui::tk::Widget& champ, const std::string& texte) {
        // Sets the linked variable directly, so no key events are produced.
        tk.eval({"set", champ.option("-textvariable"), texte});
    }
    // A button, radio button or check box as a click would: its command runs.
    void invoquer(const ui::tk::Widget& w) {
        w.appel({"invoke"});
        tk.traiter_evenements();
    }
    std::string texte(const ui::tk::Widget& w) { return w.option("-text"); }
    bool desactive(const ui::tk::Widget& w) { return w.appel({"instate", "disabled"}) == "1"; }

    // Every text shown under `racine`, depth first.
    std::vector<std::string> textes(const ui::tk::Widget& racine) {
        std::vector<std::string> sortie;
        for (const auto& w : racine.enfants()) {
            if (auto t = tk.essayer({w.chemin(), "cget", "-text"}); t && !t->empty())
                sortie.push_back(*t);
            // A widget's own text comes before its descendants'; the text of `racine` itself is
            // not included.
            for (auto& s : textes(w)) sortie.push_back(s);
        }
        return sortie;
    }
    bool montre(const ui::tk::Widget& racine, const std::string& t) {
        const auto tous = textes(racine);
        return std::find(tous.begin(), tous.end(), t) != tous.end();
    }

    // Members are destroyed in reverse order: the window goes before its interpreter, and the home
    // outlives everything that uses it.
    TempHome home;
    app::SuiviFils travaux;
    std::unique_ptr<platform::Plateforme> plate = platform::plateforme();
    ui::tk::Interpreteur tk;
    std::unique_ptr<ui::FenetreParametres> instance;
    int rechargements = 0;
    std::vector<std::string> ouverts;
};

}  // namespace qova::test
