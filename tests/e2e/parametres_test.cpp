// The first-run assistant and the settings window of the real program, driven by real clicks.
#include "memo_fixture.h"

namespace qova::test {
namespace {

class PremierDemarrage : public Memo {
  protected:
    std::optional<Widget> widget_de_classe(const std::string& classe, const std::string& texte) {
        std::optional<Widget> trouve;
        attendre_que([&] {
            for (const Widget& w : widgets())
                if (w.visible && w.classe == classe && w.texte == texte) {
                    trouve = w;
                    return true;
                }
            return false;
        });
        if (!trouve) ADD_FAILURE() << "no visible " << classe << " shows \"" << texte << "\"";
        return trouve;
    }
    // Clicks the next button, then waits for the screen titled `titre` (a key, in Spanish).
    void suivant(const std::string& titre) {
        auto bouton = widget_de_classe("TButton", texte_de("es", "onb.suivant"));
        ASSERT_TRUE(bouton && cliquer(*bouton));
        ASSERT_TRUE(attendre_widget(texte_de("es", titre)));
    }
};

TEST_F(PremierDemarrage, AFreshHomeOpensTheAssistantWhoseChoicesTakeEffectAtOnce) {
    arreter();
    fs::remove(fichier_config());
    relancer();
    ASSERT_TRUE(attendre_que([&] {
        for (const char* langue : {"fr", "en", "es"})
            if (widget_visible(texte_de(langue, "onb.bienvenue"))) return true;
        return false;
    })) << "the assistant never opened";

    // The memo speaks Spanish as soon as it is chosen.
    auto espagnol = widget_de_classe("TRadiobutton", "Español");
    ASSERT_TRUE(espagnol && cliquer(*espagnol));
    EXPECT_TRUE(attendre_widget(avec_app(texte_de("es", "liste.vide"))));
    ASSERT_TRUE(attendre_widget(texte_de("es", "onb.bienvenue")));

    suivant("onb.voix");
    suivant("onb.ia");
    suivant("onb.demarrage");
    auto boite = widget_de_classe("TCheckbutton", texte_de("es", "onb.demarrage"));
    ASSERT_TRUE(boite && cliquer(*boite));
    suivant("onb.fin");
    auto terminer = widget_de_classe("TButton", texte_de("es", "onb.terminer"));
    ASSERT_TRUE(terminer && cliquer(*terminer));

    const fs::path autostart = home_.config() / "autostart" / "qova-voro.desktop";
    EXPECT_TRUE(attendre_que([&] { return fs::exists(autostart); })) << "no autostart entry";
    EXPECT_NE(lire_fichier(autostart).find(" run\n"), std::string::npos) << lire_fichier(autostart);
    EXPECT_TRUE(attendre_que([&] {
        const auto config = nlohmann::json::parse(lire_fichier(fichier_config()), nullptr, false);
        return config.is_object() && config.value("onboarding_fait", false) &&
               config.value("langue", "") == "es";
    })) << lire_fichier(fichier_config());
    EXPECT_TRUE(attendre_que([&] { return !widget_visible(texte_de("es", "onb.fin")); }));
}

class Reglages : public Memo {};

TEST_F(Reglages, TheSettingsButtonOpensTheSettingsAndTheAboutWordItsAboutTab) {
    ASSERT_TRUE(cliquer_sur("⚙"));
    ASSERT_TRUE(attendre_widget(avec_app(texte_fr("param.autostart"))));

    // The tray's "about" word comes through the command file.
    {
        std::ofstream mots(home_.state() / "qova-memo" / "commandes", std::ios::app);
        mots << "apropos\n";
    }
    EXPECT_TRUE(attendre_widget("QOVA Zozo 0.5.1"));
    EXPECT_TRUE(attendre_widget("QOVA-TECH — " + texte_fr("apropos.site")));
    EXPECT_TRUE(attendre_widget(texte_fr("apropos.page")));
}

}  // namespace
}  // namespace qova::test
