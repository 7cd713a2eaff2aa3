// The first-run assistant and the settings window of the real program, driven by real clicks.
#include <fstream>

#include "memo_fixture.h"
#include "support/editeur_ia.h"

namespace qova::test {
namespace {

// Adds lookup by widget class to the base fixture, because text alone can be ambiguous: the
// start-up screen's title and its check box carry the same words, and only the class tells which
// one to click.
class PremierDemarrage : public Memo {
  protected:
    // Polls the widget list until a visible widget matches both class and text exactly. On
    // time-out it records a non-fatal failure and returns an empty optional, so callers test the
    // result before dereferencing it.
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
        // A fatal assertion here leaves only this helper, not the test that called it.
        auto bouton = widget_de_classe("TButton", texte_de("es", "onb.suivant"));
        ASSERT_TRUE(bouton && cliquer(*bouton));
        ASSERT_TRUE(attendre_widget(texte_de("es", titre)));
    }
};

TEST_F(PremierDemarrage, AFreshHomeOpensTheAssistantWhoseChoicesTakeEffectAtOnce) {
    // The program is stopped before its configuration is removed, so the next launch starts
    // without one.
    arreter();
    fs::remove(fichier_config());
    relancer();
    ASSERT_TRUE(attendre_que([&] {
        // With no configuration the test doesn't presume a starting language, so the welcome text
        // is accepted in any of the three.
        for (const char* langue : {"fr", "en", "es"})
            if (widget_visible(texte_de(langue, "onb.bienvenue"))) return true;
        return false;
    })) << "the assistant never opened";

    // The memo speaks Spanish as soon as it is chosen.
    auto espagnol = widget_de_classe("TRadiobutton", "Español");
    ASSERT_TRUE(espagnol && cliquer(*espagnol));
    // The empty-list text shows that the memo window itself changed language. The welcome screen
    // must then be up in Spanish, since suivant() looks for the Spanish button label.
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
    // The newline in the pattern requires "run" to be the last word of its line.
    EXPECT_NE(lire_fichier(autostart).find(" run\n"), std::string::npos) << lire_fichier(autostart);
    // With exceptions turned off, text that isn't valid JSON parses to a discarded value;
    // is_object() is then false and the poll simply tries again.
    EXPECT_TRUE(attendre_que([&] {
        const auto config = nlohmann::json::parse(lire_fichier(fichier_config()), nullptr, false);
        return config.is_object() && config.value("onboarding_fait", false) &&
               config.value("langue", "") == "es";
    })) << lire_fichier(fichier_config());
    EXPECT_TRUE(attendre_que([&] { return !widget_visible(texte_de("es", "onb.fin")); }));
}

// From a loopback publisher, the assistant installs the local AI; the real program then starts
// its server and sends it a sentence the analyser cannot complete; quitting stops the server.
TEST_F(PremierDemarrage, TheAssistantInstallsTheLocalAIWhichThenCompletesASentence) {
    EditeurIA editeur;
    // This one number ties the test together: it goes into the sources file, is looked for in the
    // trace, and is probed after the program has ended.
    const int port = port_ferme();
    const fs::path sources = home_.root() / "sources-ia.json", trace = home_.root() / "trace";
    const ai::SourcesIALocale s = editeur.sources(port);
    ecrire_fichier(sources, nlohmann::json{{"moteur_url", s.moteur_url},
                                           {"moteur_meta", s.moteur_meta},
                                           {"modele_url", s.modele_url},
                                           {"modele_meta", s.modele_meta},
                                           {"modele_taille", s.modele_taille},
                                           {"port", port}}
                                .dump());
    // Set before the restart, as a running process would not see later changes to its environment.
    env_["QOVA_IA_LOCALE_SOURCES"] = sources.string();
    env_["QOVA_FAUX_SERVEUR_TRACE"] = trace.string();
    arreter();
    // The language is fixed but onboarding_fait is absent, and the assistant is still expected to
    // open.
    demarrer_avec(R"({"langue": "fr"})");

    ASSERT_TRUE(attendre_widget(texte_fr("onb.bienvenue"))) << "the assistant never opened";
    for (const char* ecran : {"onb.voix", "onb.ia"}) {
        ASSERT_TRUE(cliquer_sur(texte_fr("onb.suivant")));
        ASSERT_TRUE(attendre_widget(texte_fr(ecran)));
    }
    auto locale = widget_de_classe("TRadiobutton", texte_fr("onb.ia_locale"));
    ASSERT_TRUE(locale && cliquer(*locale));
    for (const char* ecran : {"onb.demarrage", "onb.fin"}) {
        ASSERT_TRUE(cliquer_sur(texte_fr("onb.suivant")));
        ASSERT_TRUE(attendre_widget(texte_fr(ecran)));
    }
    ASSERT_TRUE(cliquer_sur(texte_fr("onb.terminer")));

    // The install dialog says what comes from where before anything is fetched.
    ASSERT_TRUE(attendre_widget(texte_fr("ialoc.intro")));
    EXPECT_TRUE(editeur.serveur().requetes().empty());
    ASSERT_TRUE(cliquer_sur(texte_fr("ialoc.installer")));
    ASSERT_TRUE(
        attendre_que([&] { return widget_visible(texte_fr("ialoc.installee")).has_value(); }, 60s))
        << lire_fichier(journal());
    std::optional<Widget> ok;
    // The box is found by Tk's own message box path, whatever its button says. The case-sensitive
    // suffix accepts "Button" and "TButton" but not "TCheckbutton"; if several match, the last one
    // listed is kept.
    ASSERT_TRUE(attendre_que([&] {
        for (const Widget& w : widgets())
            if (w.visible && w.chemin.find("__tk__messagebox.") != std::string::npos &&
                w.classe.ends_with("Button"))
                ok = w;
        return ok.has_value();
    })) << "no button on the outcome box";
    ASSERT_TRUE(cliquer(*ok));

    // Activated: the configuration names the local server, which starts once.
    ASSERT_TRUE(attendre_que([&] {
        // contains() comes first because reading a missing key from a const JSON object with [] is
        // not allowed.
        const auto config = nlohmann::json::parse(lire_fichier(fichier_config()), nullptr, false);
        return config.is_object() && config.contains("ai") &&
               config["ai"].value("provider", "") == "local";
    })) << lire_fichier(fichier_config());
    ASSERT_TRUE(attendre_que([&] { return !lire_fichier(trace).empty(); }, 30s))
        << lire_fichier(journal());

    // The typed sentence speaks of Paul while the expected reminder is "Appeler Jean", so finding
    // it proves that the server's answer was used.
    taper("rappelle-moi le truc de Paul dans quelques jours");
    xdotool({"key", "Return"});
    EXPECT_TRUE(attendre_que([&] { return !ligne_de("Appeler Jean").empty(); }, 30s))
        << cli({"liste"}).out << lire_fichier(journal());

    // Stopping first means the trace is read once the program can add no further start to it.
    EXPECT_EQ(arreter(), 0) << lire_fichier(journal()) << lire_fichier(home_.root() / "sortie.txt");
    std::stringstream demarrages(lire_fichier(trace));
    std::vector<std::string> lignes;
    for (std::string ligne; std::getline(demarrages, ligne);) lignes.push_back(ligne);
    // Each line of the trace counts as one start, so two lines would mean the server was launched
    // twice. The fatal check also guards lignes[0] below.
    ASSERT_EQ(lignes.size(), 1u) << lire_fichier(trace);
    EXPECT_NE(lignes[0].find(std::to_string(port)), std::string::npos) << lignes[0];
    // The server went with the program.
    EXPECT_TRUE(attendre_que([&] {
        // The result is false only when no response came back; an HTTP error status would still
        // count as a server that answers.
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(1);
        return !client.Get("/health");
    })) << "the local server still answers after the program ended";
}

class Reglages : public Memo {};

TEST_F(Reglages, TheSettingsButtonOpensTheSettingsAndTheAboutWordItsAboutTab) {
    ASSERT_TRUE(cliquer_sur("⚙"));
    ASSERT_TRUE(attendre_widget(avec_app(texte_fr("param.autostart"))));

    // The tray's "about" word comes through the command file.
    {
        // Opened in append mode to keep words already waiting; the enclosing braces close the
        // stream, which flushes the word before the wait begins.
        std::ofstream mots(home_.state() / "qova-memo" / "commandes", std::ios::app);
        mots << "apropos\n";
    }
    // The version is written out here, so this line has to follow the one the about tab shows.
    EXPECT_TRUE(attendre_widget("QOVA Zozo 0.5.1"));
    EXPECT_TRUE(attendre_widget("QOVA-TECH — " + texte_fr("apropos.site")));
    EXPECT_TRUE(attendre_widget(texte_fr("apropos.page")));
}

}  // namespace
}  // namespace qova::test
