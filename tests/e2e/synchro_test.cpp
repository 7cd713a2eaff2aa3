// The real program mirroring a loopback stand-in of the companion service.
#include "memo_fixture.h"
#include "support/service_core.h"

namespace qova::test {
namespace {

class Synchro : public Memo {
  protected:
    static std::string ligne(const fs::path& fichier) {
        std::ifstream flux(fichier);
        std::string texte;
        std::getline(flux, texte);
        return texte;
    }
    // The running program's threads named "synchro".
    int fils_synchro() {
        const std::string pid = ligne(fichier_pid());
        int n = 0;
        std::error_code absent;
        for (const auto& tache : fs::directory_iterator("/proc/" + pid + "/task", absent))
            n += ligne(tache.path() / "comm") == "synchro";
        return n;
    }
    std::string config_synchro(const ServiceCore& service, bool active) {
        return R"({"langue": "fr", "onboarding_fait": true, "sync": {"qova_core": {"enabled": )" +
               std::string(active ? "true" : "false") + R"(, "url": ")" + service.url() +
               R"(", "interval_seconds": 1}}})";
    }
};

TEST_F(Synchro, MirroredAlertsComeAndGoWithTheServiceAndADoneClickReachesIt) {
    ServiceCore service;
    service.poser({{"id", "c-1"}, {"body", "Alerte du Core"}, {"version", 2}});
    arreter();
    demarrer_avec(R"({"langue": "fr", "onboarding_fait": true, "sync": {"qova_core":
        {"enabled": true, "url": ")" +
                  service.url() + R"(", "interval_seconds": 1}}})");

    ASSERT_TRUE(attendre_widget("Alerte du Core"));
    auto bouton = attendre_widget(texte_fr("alerte.termine"));
    ASSERT_TRUE(bouton);
    cliquer(*bouton);
    ASSERT_TRUE(attendre_que([&] { return !service.tient("c-1"); }))
        << "the acknowledgement never reached the service";
    const auto d = service.decisions();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].cible, "/api/v1/alerts/c-1/acknowledge");
    EXPECT_EQ(d[0].corps["expected_version"], 2);
    EXPECT_TRUE(attendre_que([&] { return !widget_visible("Alerte du Core"); }));

    // Added on the service while the window runs, then acknowledged elsewhere.
    service.poser({{"id", "c-2"}, {"body", "Deuxième alerte"}});
    ASSERT_TRUE(attendre_widget("Deuxième alerte"));
    service.retirer("c-2");
    EXPECT_TRUE(attendre_que([&] { return !widget_visible("Deuxième alerte"); }));
    EXPECT_NE(ligne_de("Deuxième alerte").find(" done "), std::string::npos)
        << ligne_de("Deuxième alerte");
}

// An answer that breaks a pass is logged and the next passes still run.
TEST_F(Synchro, AMalformedAnswerIsLoggedAndLaterPassesStillRun) {
    ServiceCore service;
    service.forcer_liste(200, R"({"alerts": [1]})");
    arreter();
    demarrer_avec(R"({"langue": "fr", "onboarding_fait": true, "sync": {"qova_core":
        {"enabled": true, "url": ")" +
                  service.url() + R"(", "interval_seconds": 1}}})");
    ASSERT_TRUE(attendre_que([&] {
        return lire_fichier(journal()).find(
                   "CRITICAL pinlet: exception non gérée dans le thread "
                   "synchro") != std::string::npos;
    })) << lire_fichier(journal());
    const auto vues = service.requetes().size();
    EXPECT_TRUE(attendre_que([&] { return service.requetes().size() >= vues + 2; }));
    service.poser({{"id", "ok"}, {"body", "Revenu"}});
    service.liste_normale();
    EXPECT_TRUE(attendre_widget("Revenu"));
}

// The passes run on one thread over one connection; sync turned off in the settings stops it.
TEST_F(Synchro, PassesShareOneThreadAndConnectionUntilSyncIsTurnedOff) {
    ServiceCore service;
    arreter();
    demarrer_avec(config_synchro(service, true));
    ASSERT_TRUE(attendre_que([&] { return service.requetes().size() >= 3; }));
    EXPECT_EQ(service.connexions(), 1u);
    EXPECT_EQ(fils_synchro(), 1);

    ecrire_fichier(fichier_config(), config_synchro(service, false));
    ASSERT_TRUE(cliquer_sur("⚙"));
    ASSERT_TRUE(cliquer_sur(texte_fr("param.enregistrer")));
    EXPECT_TRUE(attendre_que([&] { return fils_synchro() == 0; }))
        << "the sync thread outlived sync\n"
        << lire_fichier(journal());
}

// A service that never answers: quitting ends the exchange under way instead of waiting for it,
// and no thread is left running past the stop's bounds.
TEST_F(Synchro, QuittingWhileTheServiceNeverAnswersLeavesNoThreadBehind) {
    ServiceCore service;
    service.retarder_liste(std::chrono::minutes(10));
    arreter();
    demarrer_avec(config_synchro(service, true));
    ASSERT_TRUE(attendre_que([&] { return service.retenues() == 1; })) << lire_fichier(journal());

    EXPECT_EQ(arreter(), 0) << "the stuck exchange held up quitting\n" << lire_fichier(journal());
    const std::string log = lire_fichier(journal());
    EXPECT_EQ(log.find("n'a pas fini à temps"), std::string::npos) << log;
    EXPECT_NE(log.find("fermeture propre"), std::string::npos) << log;
}

}  // namespace
}  // namespace qova::test
