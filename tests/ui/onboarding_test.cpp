// The first-run assistant on a real Tk, over a real platform object in a private home.
#include "ui/onboarding.h"

#include "core/fournisseurs_ia.h"
#include "parametres_fixture.h"

namespace qova::test {
namespace {

class OnboardingTest : public ParametresTest {
  protected:
    ui::ContexteOnboarding contexte_assistant() {
        ui::ContexteOnboarding ctx;
        ctx.plate = plate.get();
        ctx.config = fichier_config();
        ctx.commande_lancement = "\"/opt/qova/qova-memo\" run";
        ctx.fin = [this](const ui::ResultatOnboarding& r) { fins.push_back(r); };
        return ctx;
    }
    ui::Onboarding& ouvrir_assistant(ui::ContexteOnboarding ctx) {
        assistant = std::make_unique<ui::Onboarding>(tk, std::move(ctx));
        EXPECT_TRUE(visible(tk, assistant->fenetre()));
        return *assistant;
    }
    // The radio button or check box of the shown screen labelled `libelle`.
    ui::tk::Widget choix(const std::string& libelle) {
        for (const auto& w : assistant->corps().enfants())
            if (w.classe() != "TLabel" && tk.essayer({w.chemin(), "cget", "-text"}) == libelle)
                return w;
        ADD_FAILURE() << "no choice " << libelle;
        return {};
    }
    // Closing the window as the window manager's close button does.
    void fermer() {
        tk.eval({"eval",
                 tk.eval({"wm", "protocol", assistant->fenetre().chemin(), "WM_DELETE_WINDOW"})});
        tk.traiter_evenements();
    }
    void aller_a(int index) {
        while (assistant->index() < index) invoquer(assistant->bouton_suivant());
    }

    std::unique_ptr<ui::Onboarding> assistant;
    std::vector<ui::ResultatOnboarding> fins;
    std::vector<std::string> installations;
};

// Closed with the window's button, the assistant is put off to the next start; with "don't
// ask again" ticked, it finishes with what was chosen so far.
TEST_F(OnboardingTest, ClosingPutsItOffUnlessTheUserSaidNotToAskAgain) {
    ecrire_config(R"({"ai": {"provider": "anthropic", "model": "x"}})");
    const auto ai = platform::Config::charger(fichier_config()).donnees["ai"];
    plate->activer_demarrage_auto(true, "existante");
    auto ctx = contexte_assistant();
    ctx.telecharger_voix = [this](auto) { installations.push_back("voix"); };
    ctx.installer_ia_locale = [this](auto) { installations.push_back("ia"); };
    ouvrir_assistant(ctx);
    aller_a(1);
    invoquer(choix(i18n::t("onb.voix_oui")));
    fermer();
    EXPECT_FALSE(assistant->fenetre().existe());
    EXPECT_FALSE(config().contains("onboarding_fait")) << "asked again at the next start";
    EXPECT_TRUE(installations.empty());
    EXPECT_TRUE(fins.empty());

    ouvrir_assistant(std::move(ctx));
    tk.eval({"set", "::qova_onboarding_ne_plus", "1"});
    fermer();
    EXPECT_TRUE(assistant->termine());
    EXPECT_FALSE(assistant->fenetre().existe());
    EXPECT_EQ(config()["onboarding_fait"], true);
    EXPECT_EQ(config()["langue"], "fr");
    EXPECT_EQ(config()["ai"], nlohmann::json::parse(ai.dump()));
    // The box started from the real state: an entry the user had is still there.
    EXPECT_TRUE(fs::exists(fichier_autostart()));
    EXPECT_TRUE(installations.empty());
    ASSERT_EQ(fins.size(), 1u);
    EXPECT_EQ(fins[0].ia, "none");
}

TEST_F(OnboardingTest, ChoosingSpanishSavesAtOnceAndRelabelsTheAssistant) {
    auto& a = ouvrir_assistant(contexte_assistant());
    EXPECT_TRUE(desactive(a.bouton_precedent()));
    invoquer(choix("Español"));
    EXPECT_EQ(config()["langue"], "es");
    EXPECT_EQ(i18n::langue_courante(), "es");
    ASSERT_TRUE(attendre_tk(tk, [&] { return texte(a.bouton_suivant()) == "Siguiente"; }));
    EXPECT_EQ(tk.eval({"wm", "title", a.fenetre().chemin()}), i18n::t("onb.titre"));
    EXPECT_EQ(tk.eval({"set", choix("Español").option("-variable")}), "es");
    EXPECT_EQ(config()["onboarding_fait"], false) << "the assistant is not finished yet";
}

TEST_F(OnboardingTest, ScreensKeepTheirChoicesAndTheLastOneFinishes) {
    ecrire_config(R"({"langue": "fr", "ai": {"model": "garde"}})");
    auto ai = platform::Config::charger(fichier_config()).donnees["ai"];
    ai["provider"] = "openai";
    auto& a = ouvrir_assistant(contexte_assistant());
    aller_a(1);
    invoquer(choix(i18n::t("onb.voix_oui")));
    aller_a(2);
    invoquer(choix(i18n::t("onb.ia_openai")));
    invoquer(a.bouton_precedent());
    EXPECT_EQ(tk.eval({"set", choix(i18n::t("onb.voix_oui")).option("-variable")}), "oui");
    aller_a(3);
    invoquer(choix(i18n::t("onb.demarrage")));
    aller_a(4);
    EXPECT_EQ(texte(a.bouton_suivant()), i18n::t("onb.terminer"));
    invoquer(a.bouton_suivant());

    ASSERT_TRUE(a.termine());
    EXPECT_EQ(config()["ai"], nlohmann::json::parse(ai.dump())) << "only the provider changes";
    EXPECT_EQ(config()["onboarding_fait"], true);
    EXPECT_NE(lire_fichier(fichier_autostart()).find("Exec=\"/opt/qova/qova-memo\" run"),
              std::string::npos);
    ASSERT_EQ(fins.size(), 1u);
    EXPECT_TRUE(fins[0].voix);
    EXPECT_TRUE(fins[0].autostart);
}

TEST_F(OnboardingTest, TheSpeechModelComesFirstAndTheLocalAIOnlyAfterIt) {
    struct Cas {
        bool voix;
        std::vector<std::string> avant, apres;  // installations before and after the first ends
    };
    for (const Cas& c : {Cas{true, {"voix"}, {"voix", "ia"}}, Cas{false, {"ia"}, {"ia"}}}) {
        installations.clear();
        std::function<void(bool)> fin_voix;
        auto ctx = contexte_assistant();
        ctx.telecharger_voix = [&](std::function<void(bool)> apres) {
            installations.push_back("voix");
            fin_voix = std::move(apres);
        };
        ctx.installer_ia_locale = [&](auto) { installations.push_back("ia"); };
        ouvrir_assistant(std::move(ctx));
        aller_a(1);
        invoquer(choix(c.voix ? i18n::t("onb.voix_oui") : i18n::t("onb.voix_plus_tard")));
        aller_a(2);
        invoquer(choix(i18n::t("onb.ia_locale")));
        aller_a(4);
        invoquer(assistant->bouton_suivant());
        EXPECT_EQ(installations, c.avant) << c.voix;
        // Declined or failed, the download's end still leads to the local AI.
        if (fin_voix) fin_voix(false);
        EXPECT_EQ(installations, c.apres) << c.voix;
        // The local AI's section is the installation's to write, once it succeeded.
        EXPECT_EQ(config()["ai"]["provider"], "none") << c.voix;
    }
}

// The AI screen explains the provider chosen, and asks a compatible server's address, which
// is saved with it; without an address that choice is not saved.
TEST_F(OnboardingTest, TheAIScreenExplainsTheChoiceAndAsksTheServersAddress) {
    for (const std::string adresse : {"http://192.168.1.20:11434/v1", ""}) {
        ecrire_config(R"({"langue": "fr"})");
        auto& a = ouvrir_assistant(contexte_assistant());
        aller_a(2);
        auto aide = [&](const char* cle) { return i18n::t(cle, {{"app", "QOVA Zozo"}}); };
        // The address row, packed only for a compatible server.
        auto adresse_montree = [&] {
            tk.traiter_evenements();
            for (const auto& cadre : a.corps().enfants())
                for (const auto& w : cadre.enfants())
                    if (tk.essayer({w.chemin(), "cget", "-text"}) == i18n::t("ia.url"))
                        return tk.eval({"winfo", "ismapped", cadre.chemin()}) == "1";
            return false;
        };
        EXPECT_TRUE(montre(a.corps(), aide("ia.aucune_aide")));
        for (const auto& f : core::FOURNISSEURS) choix(i18n::t(f.libelle_assistant));
        invoquer(choix(i18n::t("onb.ia_anthropic")));
        EXPECT_TRUE(montre(a.corps(), aide("ia.anthropic_aide")));
        EXPECT_FALSE(montre(a.corps(), aide("ia.openai_aide")));
        EXPECT_FALSE(adresse_montree()) << "no address for Anthropic";
        invoquer(choix(i18n::t("onb.ia_autre")));
        EXPECT_TRUE(montre(a.corps(), aide("ia.custom_aide")));
        ASSERT_TRUE(adresse_montree()) << "the address is asked for";
        tk.eval({"set", "::qova_onboarding_adresse", adresse});
        aller_a(4);
        invoquer(a.bouton_suivant());
        if (adresse.empty()) {
            EXPECT_EQ(config()["ai"]["provider"], "none") << "a server without its address";
        } else {
            EXPECT_EQ(config()["ai"]["provider"], "custom");
            EXPECT_EQ(config()["ai"]["base_url"], adresse);
        }
    }
}

TEST_F(OnboardingTest, AFailedSaveIsLoggedAndTheSequenceStillEnds) {
    // A folder where config.json should be: every save fails.
    fs::create_directories(fichier_config() / "x");
    auto& a = ouvrir_assistant(contexte_assistant());
    invoquer(choix("English"));
    aller_a(3);
    invoquer(choix(i18n::t("onb.demarrage")));
    aller_a(4);
    invoquer(a.bouton_suivant());
    EXPECT_TRUE(a.termine());
    EXPECT_FALSE(a.fenetre().existe());
    EXPECT_TRUE(fs::exists(fichier_autostart()));
    EXPECT_EQ(fins.size(), 1u);
}

}  // namespace
}  // namespace qova::test
