// The real program under the test X server: started with `run`, driven by the command line
// from other processes and by real clicks (xdotool).
#include <thread>

#include "core/branding.h"
#include "memo_fixture.h"

namespace qova::test {
namespace {

TEST_F(Memo, ARingingReminderShowsACardAndADoneClickFinishesIt) {
    const std::string termine = texte_fr("alerte.termine");
    ASSERT_EQ(cli({"note", "appeler", "Jean", "--dans", "2s"}).status, 0);
    // Listed as upcoming first, then as a card with its done button once it rings.
    auto bouton = attendre_widget(termine);
    ASSERT_TRUE(bouton) << "no done button";
    EXPECT_TRUE(widget_visible("appeler Jean"));

    cliquer(*bouton);
    EXPECT_TRUE(attendre_que([&] {
        return ligne_de("appeler Jean").find(" done ") != std::string::npos;
    })) << ligne_de("appeler Jean");
    EXPECT_TRUE(attendre_que([&] { return !widget_visible(termine); }));
}

TEST_F(Memo, HiddenByTheCommandLineAndBroughtBackOnTopByANewReminder) {
    ASSERT_EQ(cli({"masquer"}).status, 0);
    ASSERT_TRUE(attendre_que([&] { return !fenetre_visible(); }));
    // Another program's window covers the screen meanwhile.
    Enfant autre({"xmessage", "-name", "qova-autre", "-geometry", "1280x1024+0+0", "autre"});
    long id_autre = 0;
    ASSERT_TRUE(attendre_que([&] {
        const auto ids = fenetres("^qova-autre$");
        if (!ids.empty()) id_autre = ids.front();
        return id_autre != 0;
    })) << "the other window never showed";
    // Still hidden a while later: only something new wakes it.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(fenetre_visible());

    ASSERT_EQ(cli({"note", "arroser", "--dans", "1s"}).status, 0);
    EXPECT_TRUE(attendre_que([&] { return fenetre_visible(); }));
    EXPECT_TRUE(attendre_widget("arroser"));
    const int memo = rang(fenetre_);
    EXPECT_GE(memo, 0);
    EXPECT_LT(memo, rang(id_autre)) << "the memo is not above the other window";
}

TEST_F(Memo, ASecondStartGivesWayAndTheFirstShowsItself) {
    ASSERT_EQ(cli({"masquer"}).status, 0);
    ASSERT_TRUE(attendre_que([&] { return !fenetre_visible(); }));

    const auto second = demarrer();
    EXPECT_EQ(second->attendre(30s), 0) << "the second start did not give way";
    EXPECT_TRUE(attendre_que([&] { return fenetre_visible(); }));
    EXPECT_NE(lire_fichier(journal()).find("instance déjà active : demande d'affichage envoyée"),
              std::string::npos);
}

TEST_F(Memo, SigtermEndsThroughTheOrderlyShutdown) {
    const fs::path pid_fichier = fichier_pid();
    ASSERT_TRUE(fs::exists(pid_fichier));
    EXPECT_EQ(arreter(), 0);

    const std::string log = lire_fichier(journal());
    const auto signal = log.find("signal 15 reçu : fermeture propre");
    const auto arret = log.find("arrêt en cours");
    const auto fin = log.rfind("INFO pinlet: fermeture propre");
    ASSERT_NE(signal, std::string::npos) << log;
    ASSERT_NE(arret, std::string::npos);
    ASSERT_NE(fin, std::string::npos);
    EXPECT_LT(signal, arret);
    EXPECT_LT(arret, fin);
    EXPECT_FALSE(fs::exists(pid_fichier));
}

// What a local-AI installation killed with the program left goes at the next start; an
// installed model stays.
TEST_F(Memo, AStartRemovesWhatAKilledInstallationLeft) {
    EXPECT_EQ(arreter(), 0);
    const fs::path dossier = home_.data() / "qova-memo" / "ia-locale";
    const fs::path partiel = dossier / "voro-ia-a1b2c3", extrait = dossier / "moteur.partiel";
    const fs::path modele = dossier / "qwen2.5-1.5b-instruct-q4_k_m.gguf";
    fs::create_directories(extrait / "build");
    ecrire_fichier(partiel, std::string(4096, 'x'));
    ecrire_fichier(extrait / "build" / "llama-server", "x");
    ecrire_fichier(modele, "modèle");
    relancer();
    EXPECT_TRUE(attendre_que([&] { return !fs::exists(partiel) && !fs::exists(extrait); }));
    EXPECT_EQ(lire_fichier(modele), "modèle");
}

TEST_F(Memo, AnUnreadableDatabaseIsReportedOnceAndTheLoopGoesOn) {
    const fs::path base = home_.data() / "qova-memo" / "pinlet.sqlite3";
    for (const char* suffixe : {"-wal", "-shm"}) fs::remove(base.string() + suffixe);
    ecrire_fichier(base, std::string(4096, 'x'));
    const std::string message = texte_fr("erreur.tick");
    const std::string debut = message.substr(0, message.find('{'));
    ASSERT_TRUE(attendre_que([&] {
        for (const Widget& w : widgets())
            if (w.visible && w.texte.rfind(debut, 0) == 0) return true;
        return false;
    })) << "the error never showed";
    // Several ticks later, still one report.
    std::this_thread::sleep_for(3s);
    const std::string log = lire_fichier(journal());
    const auto premier = log.find("ERROR pinlet: tick\n");
    EXPECT_NE(premier, std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR pinlet: tick\n", premier + 1), std::string::npos) << log;
    // Still running and still answering its command file (the command line itself refuses
    // to work on an unreadable database, so the word is written directly).
    std::ofstream(home_.state() / "qova-memo" / "commandes", std::ios::app) << "masquer\n";
    EXPECT_TRUE(attendre_que([&] { return !fenetre_visible(); }));
}

TEST_F(Memo, TheFormerDefaultSizeIsUpgradedOnceAndOtherSizesKept) {
    ASSERT_EQ(arreter(), 0);
    const std::string ligne = "taille de fenêtre portée à 330x470 pour la nouvelle mise en page";
    const auto compte = [&] {
        const std::string log = lire_fichier(journal());
        int n = 0;
        for (auto i = log.find(ligne); i != std::string::npos; i = log.find(ligne, i + 1)) ++n;
        return n;
    };
    demarrer_avec(R"({"ui": {"largeur": 260, "hauteur": 200}, "onboarding_fait": true})");
    ASSERT_EQ(arreter(), 0);
    auto config = nlohmann::json::parse(lire_fichier(fichier_config()));
    EXPECT_EQ(config["ui"]["largeur"], 330);
    EXPECT_EQ(config["ui"]["hauteur"], 470);
    EXPECT_EQ(compte(), 1);

    relancer();
    ASSERT_EQ(arreter(), 0);
    EXPECT_EQ(compte(), 1);

    demarrer_avec(R"({"ui": {"largeur": 261, "hauteur": 200}, "onboarding_fait": true})");
    ASSERT_EQ(arreter(), 0);
    config = nlohmann::json::parse(lire_fichier(fichier_config()));
    EXPECT_EQ(config["ui"]["largeur"], 261);
    EXPECT_EQ(config["ui"]["hauteur"], 200);
    EXPECT_EQ(compte(), 1);
}

TEST_F(Memo, SnoozedFromTheMenuAndToAChosenTime) {
    faire_sonner("appeler Jean");
    choisir_dans_le_menu("report.10");
    ASSERT_TRUE(reporte("appeler Jean"));
    EXPECT_TRUE(attendre_que([&] { return !widget_visible(texte_fr("alerte.reporter")); }));

    faire_sonner("arroser");
    std::vector<std::string> deja;
    for (const Widget& w : widgets())
        if (w.texte == texte_fr("report.ok")) deja.push_back(w.chemin);
    choisir_dans_le_menu("report.choisir");
    // The time dialog opens on one hour from now; its OK confirms that time.
    ASSERT_TRUE(cliquer_sur(texte_fr("report.ok"), deja)) << "no time dialog";
    EXPECT_TRUE(reporte("arroser"));
}

TEST_F(Memo, DeletingFromACardTakesTwoClicks) {
    faire_sonner("vider la corbeille");
    ASSERT_TRUE(cliquer_sur("🗑"));
    auto confirmer = attendre_widget(texte_fr("liste.supprimer_confirmer"));
    ASSERT_TRUE(confirmer) << "the first click did not arm the delete button";
    EXPECT_NE(ligne_de("vider la corbeille"), "");
    cliquer(*confirmer);
    EXPECT_TRUE(attendre_que([&] { return ligne_de("vider la corbeille").empty(); }));
}

TEST_F(Memo, TheQuitWordSavesThePlaceAndEndsCleanly) {
    const fs::path positions = home_.state() / "qova-memo" / "positions.json";
    fs::remove(positions);
    std::ofstream(home_.state() / "qova-memo" / "commandes", std::ios::app) << "quitter\n";
    EXPECT_EQ(programme_->attendre(20s), 0) << "the quit word did not end the program";
    programme_.reset();
    const std::string log = lire_fichier(journal());
    EXPECT_NE(log.find("quitter (demandé par l'utilisateur)"), std::string::npos) << log;
    EXPECT_NE(log.rfind("fermeture propre"), std::string::npos) << log;
    EXPECT_NE(lire_fichier(positions).find("\"principal\""), std::string::npos);
    EXPECT_FALSE(fs::exists(fichier_pid()));
}

// The command file is watched, not opened at every tick: while nothing is written it is not
// touched, and a word another process writes is carried out at once.
TEST_F(Memo, TheCommandFileIsReadOnlyWhenAnotherProcessWritesIt) {
    const fs::path trace = home_.root() / "trace.txt";
    const fs::path attache = home_.root() / "strace.txt";
    Enfant strace({"strace", "-f", "-e", "trace=open,openat", "-o", trace.string(), "-p",
                   std::to_string(programme_->pid())},
                  {}, {{2, -1, attache.string()}});
    ASSERT_TRUE(attendre_que([&] {
        return lire_fichier(attache).find("attached") != std::string::npos;
    })) << lire_fichier(attache);
    // Three ticks pass under watch: each rewrites the inspection file.
    auto ouvertures = [&](const std::string& nom) {
        const std::string texte = lire_fichier(trace);
        std::size_t n = 0;
        for (auto i = texte.find(nom); i != std::string::npos; i = texte.find(nom, i + 1)) ++n;
        return n;
    };
    ASSERT_TRUE(attendre_que([&] { return ouvertures("widgets.tsv.tmp") >= 3; }, 60s))
        << lire_fichier(trace);
    EXPECT_EQ(ouvertures("/commandes"), 0u) << lire_fichier(trace);

    ASSERT_EQ(cli({"masquer"}).status, 0);
    EXPECT_TRUE(attendre_que([&] { return !fenetre_visible(); }));
    EXPECT_GT(ouvertures("/commandes"), 0u);
}

TEST(MemoSansEcran, WithoutADisplayTheStartFailsAndLeavesNoPidFile) {
    TempHome home;
    auto env = home.env();
    env["DISPLAY"] = "";  // removed
    const Resultat r = qova({"run"}, env);
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(fs::exists(home.state() / "qova-memo" / "pinlet.pid"));
}

// The command file is read once at start for the words left before it: a quit word among them
// ends the program, even though it is taken before the event loop runs.
TEST(MemoDemarrages, AQuitWordLeftBeforeTheStartEndsIt) {
    TempHome home;
    ecrire_fichier(home.config() / "qova-memo" / "config.json",
                   R"({"langue": "fr", "onboarding_fait": true})");
    ecrire_fichier(home.state() / "qova-memo" / "commandes", "quitter\n");
    Enfant memo({binaire_qova(), "run"}, home.env());
    EXPECT_EQ(memo.attendre(30s), 0) << "the quit word left before the start was lost";
    EXPECT_FALSE(fs::exists(home.state() / "qova-memo" / "pinlet.pid"));
}

// Ten starts at once: exactly one opens the memo, the others ask it to show itself and end.
TEST(MemoDemarrages, TenSimultaneousStartsOpenOneWindow) {
    TempHome home;
    ecrire_fichier(home.config() / "qova-memo" / "config.json",
                   R"({"langue": "fr", "onboarding_fait": true})");
    std::vector<std::unique_ptr<Enfant>> instances;
    for (int i = 0; i < 10; ++i)
        instances.push_back(
            std::make_unique<Enfant>(std::vector<std::string>{binaire_qova(), "run"}, home.env()));
    std::vector<Enfant*> restants;
    for (auto& instance : instances) {
        const auto status = instance->attendre(30s);
        if (!status)
            restants.push_back(instance.get());
        else
            EXPECT_EQ(*status, 0);
    }
    ASSERT_EQ(restants.size(), 1u);
    const auto fenetres = [] {
        return executer({"xdotool", "search", "--onlyvisible", "--name", "^QOVA Zozo$"}).out;
    };
    EXPECT_TRUE(attendre_que([&] { return !fenetres().empty(); }, 15s));
    const auto ids = fenetres();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), '\n'), 1) << ids;
    EXPECT_EQ(restants[0]->arreter(SIGTERM, 10s), 0);
}

// Takes a minute: the shortest re-appearance delay a user can set.
TEST_F(Memo, HiddenByTheUserItComesBackByItselfAfterTheConfiguredMinutes) {
    ASSERT_EQ(arreter(), 0);
    demarrer_avec(
        R"({"langue": "fr", "onboarding_fait": true, "ui": {"reapparition_minutes": 0}})");
    const auto debut = std::chrono::steady_clock::now();
    ASSERT_EQ(cli({"masquer"}).status, 0);
    ASSERT_TRUE(attendre_que([&] { return !fenetre_visible(); }));
    ASSERT_TRUE(attendre_que([&] { return fenetre_visible(); }, 90s));
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 59s);
    ASSERT_EQ(arreter(), 0);  // the log is flushed at exit
    const std::string log = lire_fichier(journal());
    EXPECT_NE(log.find("retour automatique dans 1 min"), std::string::npos) << log;
    EXPECT_NE(log.find("retour automatique du mémo"), std::string::npos);
}

// Numbers typed by hand into config.json are clamped before any arithmetic: an absurd window
// size opens a window the size of the screen, and absurd minutes do not overflow the timer.
TEST_F(Memo, AbsurdNumbersFromTheSettingsAreClamped) {
    ASSERT_EQ(arreter(), 0);
    demarrer_avec(R"({"langue": "fr", "onboarding_fait": true,
        "ui": {"reapparition_minutes": 99999999, "largeur": 99999999, "hauteur": 99999999}})");
    ASSERT_TRUE(attendre_que([&] { return fenetre_visible(); }));
    ASSERT_EQ(cli({"masquer"}).status, 0);
    ASSERT_TRUE(attendre_que([&] { return !fenetre_visible(); }));
    std::this_thread::sleep_for(2s);  // an overflowed delay would have fired at once
    EXPECT_FALSE(fenetre_visible());
    ASSERT_EQ(arreter(), 0);
    const std::string log = lire_fichier(journal());
    EXPECT_NE(log.find("retour automatique dans 35791 min"), std::string::npos) << log;
    EXPECT_NE(log.find("WARNING pinlet: taille de fenêtre 99999999x99999999 ramenée à l'écran"),
              std::string::npos)
        << log;
}

// Notes written a few to the second (the store's times are whole seconds) are listed as they
// were written, the newest last, by `liste` and in the window.
TEST_F(Memo, NotesAreListedInTheOrderTheyWereWrittenTheNewestLast) {
    constexpr int NOMBRE = 40;
    std::vector<std::string> attendus;
    for (int i = 1; i <= NOMBRE; ++i) {
        attendus.push_back("item " + std::to_string(i));
        ASSERT_EQ(cli({"note", attendus.back()}).status, 0);
    }
    std::vector<std::string> listes;
    std::stringstream flux(cli({"liste"}).out);
    for (std::string ligne; std::getline(flux, ligne);)
        if (const auto place = ligne.find("item "); place != std::string::npos)
            listes.push_back(ligne.substr(place));
    EXPECT_EQ(listes, attendus);

    // The window shows the first page of them, top to bottom in that order.
    std::vector<Widget> lignes;
    ASSERT_TRUE(attendre_que([&] {
        lignes.clear();
        for (const Widget& w : widgets())
            if (w.visible && w.texte.starts_with("• item ")) lignes.push_back(w);
        return lignes.size() >= 3;
    })) << "the notes never showed";
    std::sort(lignes.begin(), lignes.end(),
              [](const Widget& a, const Widget& b) { return a.y < b.y; });
    for (std::size_t i = 0; i < lignes.size(); ++i) EXPECT_EQ(lignes[i].texte, "• " + attendus[i]);
}

// "Website" from the tray on a desktop where no browser opens: the memo says so and logs it.
TEST_F(Memo, TheWebsiteWithoutABrowserIsSaidAndLogged) {
    arreter();
    const fs::path outils = home_.root() / "outils";
    fs::create_directories(outils);
    ecrire_fichier(outils / "xdg-open", "#!/bin/sh\nexit 3\n");
    fs::permissions(outils / "xdg-open", fs::perms::owner_all);
    env_["PATH"] = outils.string() + ":" + std::getenv("PATH");
    relancer();
    std::ofstream(home_.state() / "qova-memo" / "commandes", std::ios::app) << "site\n";
    std::string attendu = texte_fr("voro.site_impossible");
    attendu.replace(attendu.find("{url}"), 5, core::PUBLISHER_URL);
    EXPECT_TRUE(attendre_widget(attendu));
    arreter();
    EXPECT_NE(lire_fichier(journal()).find("site : aucun navigateur n'a ouvert"),
              std::string::npos);
}

TEST_F(Memo, OtherClientsOfTheDisplayCannotSendItScripts) {
    const fs::path piege = home_.root() / "piege";
    const std::string script = "catch {send qova-memo {exec touch " + piege.string() +
                               "}} r; puts $r; puts [winfo interps]; exit\n";
    const Resultat r = executer({"wish"}, {}, script, 20s);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(piege));  // send waits for the script it delivers
    const auto fin_ligne = r.out.find('\n');
    ASSERT_NE(fin_ligne, std::string::npos) << r.out;
    // Tk refuses in one of two words, depending on whether the name was ever registered.
    const std::string refus = r.out.substr(0, fin_ligne);
    EXPECT_TRUE(refus.find("no application named") != std::string::npos ||
                refus.find("never heard of interpreter") != std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.substr(fin_ligne).find("qova-memo"), std::string::npos) << "still registered";
}

}  // namespace
}  // namespace qova::test
