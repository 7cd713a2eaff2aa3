// The shared HTTP client against real loopback servers: statuses, caps, time-outs, redirects,
// proxies and TLS.
#include <cstdlib>

#include "platform/network/http.h"
#include "platform/processes/fils.h"
#include "serveur.h"
#include "support/attente.h"
#include "support/temp_home.h"

namespace qova::platform {
namespace {

using test::ServeurLocal;

std::string genre_de_l_echec(const RequeteHttp& requete, const OptionsHttp& options = {}) {
    try {
        envoyer(requete, options);
    } catch (const ErreurHttp& erreur) {
        return erreur.genre();
    }
    return "aucun";
}

class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        serveur.route("GET", "/ok",
                      [](const auto&, auto& r) { r.set_content("bonjour", "text/plain"); });
        serveur.route("GET", "/absent", [](const auto&, auto& r) { r.status = 404; });
        serveur.route("POST", "/echo", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(q.body, "application/json");
        });
        serveur.route("GET", "/gros", [](const auto&, auto& r) {
            r.set_content(std::string(2'000'000, 'x'), "text/plain");
        });
        serveur.route("GET", "/lent", [](const auto&, auto& r) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            r.set_content("trop tard", "text/plain");
        });
        serveur.demarrer();
        autre.route("GET", "/ailleurs",
                    [](const auto&, auto& r) { r.set_content("vu", "text/plain"); });
        autre.demarrer();
        serveur.route("GET", "/redirige",
                      [this](const auto&, auto& r) { r.set_redirect(autre.url("/ailleurs")); });
    }

    ServeurLocal serveur, autre;
};

TEST_F(HttpTest, ReturnsEveryStatusWithItsBody) {
    auto r = envoyer({"GET", serveur.url("/ok")});
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.corps, "bonjour");
    EXPECT_EQ(envoyer({"GET", serveur.url("/absent")}).statut, 404);

    r = envoyer({"POST",
                 serveur.url("/echo"),
                 {{"Content-Type", "application/json"}, {"X-Cle", "k"}},
                 R"({"a":"\u00e9"})"});
    EXPECT_EQ(r.corps, R"({"a":"\u00e9"})");
    const auto recue = serveur.requetes().back();
    EXPECT_EQ(recue.entete("X-Cle"), "k");
    EXPECT_FALSE(recue.a_entete("Expect"));
}

TEST_F(HttpTest, NeverFollowsARedirect) {
    const auto r = envoyer({"GET", serveur.url("/redirige"), {{"x-api-key", "secret"}}});
    EXPECT_EQ(r.statut, 302);
    EXPECT_TRUE(autre.requetes().empty()) << "the key header reached the redirect's host";
}

TEST_F(HttpTest, FailuresAreShortFixedWords) {
    struct Cas {
        RequeteHttp requete;
        OptionsHttp options;
        std::string genre;
    };
    const Cas cas[] = {
        {{"GET", serveur.url("/gros")}, {}, "taille"},
        {{"GET", serveur.url("/lent")}, {.timeout = 0.3}, "delai"},
        {{"GET", "http://127.0.0.1:" + std::to_string(test::port_ferme()) + "/"}, {}, "connexion"},
        {{"GET", "pas une adresse"}, {}, "adresse"},
        {{"GET", "file:///etc/passwd"}, {}, "adresse"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(genre_de_l_echec(c.requete, c.options), c.genre) << c.requete.url;
}

// The program's stop ends an exchange still waiting for its answer and refuses later ones, so
// that a server that never answers cannot hold up quitting. In a process of its own: the stop
// is for good.
TEST_F(HttpTest, TheProgramsStopEndsTheExchangeUnderWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::thread arret([this] {
                test::attendre_que([this] { return !serveur.requetes().empty(); });
                fils().demander_arret();
            });
            const std::string pendant = genre_de_l_echec({"GET", serveur.url("/lent")});
            arret.join();
            const std::string apres = genre_de_l_echec({"GET", serveur.url("/ok")});
            std::exit(pendant == "interrompu" && apres == "interrompu" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(HttpTest, ATruncatedAnswerKeepsOnlyTheCap) {
    const auto r =
        envoyer({"GET", serveur.url("/gros")}, {.taille_max = 100'000, .tronquer = true});
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.corps.size(), 100'000u);
}

TEST_F(HttpTest, LoopbackNeverGoesThroughAProxy) {
    // A proxy that would answer everything itself.
    ServeurLocal proxy;
    proxy.route("GET", ".*", [](const auto&, auto& r) { r.set_content("proxy", "text/plain"); });
    proxy.demarrer();
    setenv("http_proxy", proxy.url().c_str(), 1);
    setenv("no_proxy", "exemple.invalid", 1);
    const auto r = envoyer({"GET", serveur.url("/ok")});
    unsetenv("http_proxy");
    unsetenv("no_proxy");
    EXPECT_EQ(r.corps, "bonjour");
    EXPECT_TRUE(proxy.requetes().empty());
}

TEST(HttpsTest, TrustsOnlyTheGivenAuthority) {
    test::TempHome home;
    const auto [certificat, cle] = test::certificat_local(home.root());
    ServeurLocal serveur(certificat, cle);
    serveur.route("GET", "/ok",
                  [](const auto&, auto& r) { r.set_content("chiffré", "text/plain"); });
    serveur.demarrer();

    EXPECT_EQ(envoyer({"GET", serveur.url("/ok")}, {.fichier_ca = certificat}).corps, "chiffré");
    // The system's authorities do not know a self-signed certificate.
    EXPECT_EQ(genre_de_l_echec({"GET", serveur.url("/ok")}), "tls");
}

}  // namespace
}  // namespace qova::platform
