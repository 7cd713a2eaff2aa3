// Every window and dialog shown in English and in Spanish speaks that language: no French text
// of the catalogue, and no word that only the French catalogue uses, reaches them.
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "i18n/erreurs.h"
#include "i18n/langues.h"
#include "parametres_fixture.h"
#include "platform/secrets/secrets.h"
#include "speech/erreurs.h"
#include "ui/module_vocal.h"
#include "ui/onboarding.h"
#include "ui/tk_ia_locale.h"

namespace qova::test {
namespace {

// The words of `texte`, four letters or more, ASCII letters put in lower case: runs of letters
// and of the bytes of non-ASCII characters.
std::vector<std::string> mots(const std::string& texte) {
    std::vector<std::string> sortie;
    std::string courant;
    for (const char c : texte + " ") {
        const auto o = static_cast<unsigned char>(c);
        if (std::isalpha(o) || o >= 0x80) {
            courant += static_cast<char>(std::tolower(o));
            continue;
        }
        if (courant.size() >= 4) sortie.push_back(courant);
        courant.clear();
    }
    return sortie;
}

// The words of every text of `langue`'s catalogue, placeholders left out.
std::set<std::string> mots_du_catalogue(const std::string& langue) {
    static const std::regex champ(R"(\{[^{}]*\})");
    std::set<std::string> sortie;
    for (const auto& [cle, texte] : i18n::charger(langue))
        for (auto& m : mots(std::regex_replace(texte, champ, " "))) sortie.insert(std::move(m));
    return sortie;
}

class LanguesFenetres : public ParametresTest {
  protected:
    // Every text under `racine`: labels and buttons, menu entries, tabs, the window titles.
    std::vector<std::string> tous_les_textes(const ui::tk::Widget& racine) {
        std::vector<std::string> sortie;
        if (auto titre = tk.essayer({"wm", "title", racine.chemin()}); titre && !titre->empty())
            sortie.push_back(*titre);
        // Entries have no text: "-text" would abbreviate their "-textvariable".
        static const std::set<std::string> SAISIES = {"Entry",   "TEntry",   "TCombobox",
                                                      "Spinbox", "TSpinbox", "Text"};
        for (const auto& w : racine.enfants()) {
            if (auto t = SAISIES.contains(w.classe()) ? std::nullopt
                                                      : tk.essayer({w.chemin(), "cget", "-text"});
                t && !t->empty())
                sortie.push_back(*t);
            if (w.classe() == "TNotebook")
                for (const auto& onglet : ui::tk::elements(tk, w.appel({"tabs"})))
                    sortie.push_back(w.appel({"tab", onglet, "-text"}));
            for (auto& s : tous_les_textes(w)) sortie.push_back(s);
        }
        return sortie;
    }

    // Fails on each text of `ou` that is a French text of the catalogue, or holds a word that
    // only the French catalogue uses.
    void verifier(const std::string& ou, const std::vector<std::string>& textes) {
        const std::string langue = i18n::langue_courante();
        const auto& francais = i18n::charger("fr");
        const auto& courant = i18n::charger(langue);
        for (const std::string& texte : textes) {
            for (const auto& [cle, fr] : francais) {
                const auto trouve = courant.find(cle);
                if (fr.size() > 3 && fr.find('{') == std::string::npos &&
                    (trouve == courant.end() || trouve->second != fr) &&
                    texte.find(fr) != std::string::npos)
                    ADD_FAILURE() << langue << ", " << ou << ": «" << texte
                                  << "» holds the French text of " << cle;
            }
            for (const std::string& m : mots(texte))
                if (francais_seul_.contains(m))
                    ADD_FAILURE() << langue << ", " << ou << ": «" << texte
                                  << "» holds the French word «" << m << "»";
        }
    }

    void SetUp() override {
        ParametresTest::SetUp();
        const auto fr = mots_du_catalogue("fr"), en = mots_du_catalogue("en"),
                   es = mots_du_catalogue("es");
        for (const auto& m : fr)
            if (!en.contains(m) && !es.contains(m)) francais_seul_.insert(m);
        ASSERT_TRUE(francais_seul_.contains("rappel")) << "the French vocabulary is read";
    }

    // Answers the next message box with its button `bouton` once it shows, noting its text;
    // polled from the event loop, which the box's own modal wait keeps running.
    void repondre(const std::string& bouton, std::vector<std::string>& boites, int essais = 400) {
        tk.apres(50, [this, bouton, &boites, essais] {
            if (tk.eval({"winfo", "exists", ".__tk__messagebox"}) != "1") {
                if (essais > 0) return repondre(bouton, boites, essais - 1);
                ADD_FAILURE() << "no message box to answer " << bouton;
                return;
            }
            boites.push_back(tk.eval({".__tk__messagebox.msg", "cget", "-text"}));
            tk.eval({".__tk__messagebox." + bouton, "invoke"});
        });
    }

    // The speech-model dialogs: the question, the progress window, and the failure box of a
    // download whose file was damaged, each checked as it shows.
    void verifier_module_vocal() {
        std::vector<std::string> boites;
        std::atomic<bool> progres_vu = false, fini = false;
        std::thread travail;
        repondre("yes", boites);
        ui::proposer_module_vocal(
            ui::tk::Widget(tk, "."), false,
            [&](const auto&, const auto&) {
                while (!progres_vu) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return ui::IssueModele{
                    ui::IssueModele::Genre::echec,
                    i18n::texte_erreur(speech::ErreurModele("modele.err.empreinte"))};
            },
            [&](std::string, std::function<void()> f) { travail = std::thread(std::move(f)); },
            [&](bool) { fini = true; });
        for (const auto& nom : ui::tk::elements(tk, tk.eval({"winfo", "children", "."})))
            if (tk.eval({"winfo", "class", nom}) == "Toplevel" &&
                tk.eval({"wm", "transient", nom}) == ".")
                verifier("speech model progress", tous_les_textes(ui::tk::Widget(tk, nom)));
        repondre("ok", boites);
        progres_vu = true;
        EXPECT_TRUE(attendre_tk(tk, [&] { return fini.load(); }));
        travail.join();
        ASSERT_EQ(boites.size(), 2u);
        verifier("speech model question and failure", boites);
    }

    std::set<std::string> francais_seul_;
};

TEST_F(LanguesFenetres, EveryWindowAndDialogSpeaksEnglishAndSpanish) {
    ecrire_config(R"({"ai": {"provider": "custom", "base_url": "http://127.0.0.1:9/v1"}})");
    for (const std::string langue : {"en", "es"}) {
        SCOPED_TRACE(langue);
        i18n::definir_langue(langue);
        // A stored key, so that the AI tab says how it is kept.
        plate->secret_store().ecrire("custom_api_key", "sk-test-0123456789");

        // The settings, every tab, with the AI tab on each provider.
        auto& f = ouvrir();
        verifier("settings", tous_les_textes(f.fenetre()));
        for (const auto& [code, radio] : f.champs().fournisseurs) {
            invoquer(radio);
            verifier("settings, AI " + code, tous_les_textes(f.fenetre()));
        }

        // The local AI dialog, over the settings.
        ui::proposer_ia_locale(
            f.fenetre(),
            {"Qwen2.5 1.5B Instruct (Q4_K_M)", 1.1, 4, 1.2, "Apache-2.0", "MIT", "x",
             std::chrono::minutes{278}},
            [](const ui::ProgressionInstallation&, const std::function<bool()>&) {},
            [](std::function<void()>) {}, [](bool) {});
        const auto dialogue = f.fenetre().enfants().back();
        ASSERT_TRUE(visible(tk, dialogue));
        verifier("local AI dialog", tous_les_textes(dialogue));
        dialogue.detruire();
        f.fenetre().detruire();

        // The first-run assistant, every screen, the AI one on each choice.
        ui::ContexteOnboarding ctx;
        ctx.plate = plate.get();
        ctx.config = fichier_config();
        ui::Onboarding assistant(tk, std::move(ctx));
        ASSERT_TRUE(visible(tk, assistant.fenetre()));
        for (std::size_t ecran = 0; ecran < std::size(ui::Onboarding::ECRANS); ++ecran) {
            verifier(std::string("assistant, ") + ui::Onboarding::ECRANS[ecran],
                     tous_les_textes(assistant.fenetre()));
            if (std::string(ui::Onboarding::ECRANS[ecran]) == "ia")
                for (const auto& w : assistant.corps().enfants())
                    if (w.classe() == "TRadiobutton") {
                        invoquer(w);
                        verifier("assistant, AI choice", tous_les_textes(assistant.fenetre()));
                    }
            if (ecran + 1 < std::size(ui::Onboarding::ECRANS)) invoquer(assistant.bouton_suivant());
        }
        assistant.fenetre().detruire();

        verifier_module_vocal();
    }
    i18n::definir_langue("fr");
}

}  // namespace
}  // namespace qova::test
