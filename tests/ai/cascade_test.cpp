// The cascade of real providers on a loopback server that answers, fails or says nothing.
#include <atomic>

#include "ai/anthropic.h"
#include "ai/cascade.h"
#include "ai/fabrique.h"
#include "ai/openai.h"
#include "outils.h"
#include "serveur.h"

namespace qova::ai {
namespace {

using test::MAINTENANT;

const std::string REPONSE = R"({"body": "Appeler Paul", "due_at": "2026-12-15T19:00:00+01:00"})";

class CascadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::a_paris();
        // "/repond", "/muet", "/panne500", "/panne503": the behaviour of each member.
        auto repondre = [this](const httplib::Request& q, httplib::Response& r, bool anthropic) {
            const std::string cas = q.matches[1];
            ++appels;
            if (cas.starts_with("panne")) r.status = std::stoi(cas.substr(5));
            const std::string texte = cas == "repond" ? REPONSE : "Rien compris.";
            r.set_content(
                anthropic
                    ? nlohmann::json{{"content", {{{"type", "text"}, {"text", texte}}}}}.dump()
                    : nlohmann::json{{"choices", {{{"message", {{"content", texte}}}}}}}.dump(),
                "application/json");
        };
        serveur.route("POST", R"(/(\w+)/chat/completions)",
                      [=](const auto& q, auto& r) { repondre(q, r, false); });
        serveur.route("POST", R"(/(\w+)/v1/messages)",
                      [=](const auto& q, auto& r) { repondre(q, r, true); });
        serveur.demarrer();
    }

    std::shared_ptr<FournisseurIA> openai(const std::string& cas) {
        return std::make_shared<IACompatibleOpenAI>(serveur.url("/" + cas), "qwen");
    }
    std::shared_ptr<FournisseurIA> anthropic(const std::string& cas, const std::string& cle = "k") {
        return std::make_shared<IAAnthropic>(cle, "claude-haiku-4-5", nullptr, 30.0,
                                             serveur.url("/" + cas));
    }

    std::atomic<int> appels = 0;
    test::ServeurLocal serveur;
};

TEST_F(CascadeTest, FirstReplyWinsAndTheLastFailureIsRaised) {
    struct Cas {
        std::string nom;
        std::vector<std::shared_ptr<FournisseurIA>> membres;
        std::optional<std::string> body;  // the reply's body, if any
        std::optional<std::string> echec;
        std::optional<std::string> dernier;
        int appels;
    };
    const Cas cas[] = {
        {"first raises, second replies",
         {openai("panne500"), anthropic("repond")},
         "Appeler Paul",
         std::nullopt,
         "anthropic",
         2},
        {"first replies, second not called",
         {anthropic("repond"), openai("repond")},
         "Appeler Paul",
         std::nullopt,
         "anthropic",
         1},
        {"both raise",
         {openai("panne500"), anthropic("panne503")},
         std::nullopt,
         "IA injoignable : http 503",
         std::nullopt,
         2},
        {"first raises, second says nothing",
         {openai("panne500"), anthropic("muet")},
         std::nullopt,
         "IA injoignable : http 500",
         std::nullopt,
         2},
        {"neither raises nor replies",
         {openai("muet"), anthropic("muet")},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         2},
        {"unavailable and none skipped",
         {anthropic("repond", ""), std::make_shared<AucuneIA>(), openai("repond")},
         "Appeler Paul",
         std::nullopt,
         "openai_compatible",
         1},
    };
    for (const auto& c : cas) {
        appels = 0;
        IAEnCascade cascade(c.membres);
        std::optional<ReponseIA> reponse;
        std::optional<std::string> echec;
        try {
            reponse = cascade.analyser_rappel("appeler Paul ce soir", MAINTENANT);
        } catch (const IAInjoignable& e) {
            echec = e.what();
        }
        EXPECT_EQ(reponse ? std::optional(reponse->body) : std::nullopt, c.body) << c.nom;
        EXPECT_EQ(echec, c.echec) << c.nom;
        EXPECT_EQ(cascade.dernier_utilise(), c.dernier) << c.nom;
        EXPECT_EQ(appels, c.appels) << c.nom;
    }
}

TEST_F(CascadeTest, KeepsTheLastProviderThatReplied) {
    IAEnCascade cascade({openai("repond"), anthropic("muet")});
    EXPECT_TRUE(cascade.analyser_rappel("a ce soir", MAINTENANT));
    EXPECT_EQ(cascade.dernier_utilise(), "openai_compatible");
    IAEnCascade seule({openai("muet")});
    EXPECT_FALSE(seule.analyser_rappel("a ce soir", MAINTENANT));
    EXPECT_EQ(seule.dernier_utilise(), std::nullopt);
    EXPECT_EQ(cascade.fournisseurs.size(), 2u);
    EXPECT_EQ(IAEnCascade({std::make_shared<AucuneIA>(), openai("x")}).fournisseurs.size(), 1u);
}

TEST_F(CascadeTest, AvailabilityAndConnectionTest) {
    serveur.route("GET", R"(/(\w+)/models)", [](const auto&, auto& r) {
        r.set_content(R"({"data":[{"id":"qwen"}]})", "application/json");
    });
    const std::string ferme = "http://127.0.0.1:" + std::to_string(test::port_ferme()) + "/v1";

    IAEnCascade vide({anthropic("repond", ""), std::make_shared<AucuneIA>()});
    EXPECT_FALSE(vide.disponible());
    EXPECT_EQ(test::affichage(vide.tester_connexion()),
              "✅ Aucune IA configurée : QOVA Zozo se débrouille seul.");

    IAEnCascade deux({std::make_shared<IACompatibleOpenAI>(ferme, "qwen"), anthropic("repond", ""),
                      anthropic("repond")});
    EXPECT_TRUE(deux.disponible());
    const auto resultat = deux.tester_connexion();
    EXPECT_TRUE(resultat.ok);
    EXPECT_EQ(
        test::affichage(resultat),
        "❌ openai_compatible — Serveur injoignable (" + ferme +
            ") : connexion refusée\n✅ anthropic — Anthropic répond, modèle claude-haiku-4-5 prêt.");
}

TEST_F(CascadeTest, ParallelSentencesShareOneCascade) {
    IAEnCascade cascade({openai("panne500"), anthropic("repond")});
    std::vector<std::thread> fils;
    std::atomic<int> reponses = 0;
    for (int i = 0; i < 4; ++i)
        fils.emplace_back([&] {
            for (int j = 0; j < 5; ++j) {
                if (cascade.analyser_rappel("a ce soir", MAINTENANT)) ++reponses;
                (void)cascade.dernier_utilise();
            }
        });
    for (auto& f : fils) f.join();
    EXPECT_EQ(reponses, 20);
    EXPECT_EQ(cascade.dernier_utilise(), "anthropic");
}

}  // namespace
}  // namespace qova::ai

namespace qova::ai {
namespace {

// A sentence thread keeps the provider it started with while a reload replaces the
// controller's: the call finishes on the old one, which goes only when the thread is done.
TEST_F(CascadeTest, AReloadDuringACallFreesNothingInUse) {
    serveur.route("POST", "/lent/v1/chat/completions", [](const auto&, httplib::Response& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        r.set_content(nlohmann::json{{"choices", {{{"message", {{"content", REPONSE}}}}}}}.dump(),
                      "application/json");
    });
    const auto conf = [&](const std::string& chemin) {
        return core::Reglages::IA::lire(nlohmann::ordered_json{
            {"provider", "local"}, {"base_url", serveur.url(chemin)}, {"fallback", {"custom"}}});
    };
    const LireSecret aucun = [](const std::string&) { return std::nullopt; };
    std::shared_ptr<FournisseurIA> ia = creer_fournisseur(conf("/lent/v1"), aucun);
    std::optional<ReponseIA> reponse;
    std::thread fil(
        [&reponse, garde = ia] { reponse = garde->analyser_rappel("a ce soir", MAINTENANT); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ia = creer_fournisseur(conf("/autre/v1"), aucun);
    fil.join();
    ASSERT_TRUE(reponse);
    EXPECT_EQ(reponse->body, "Appeler Paul");
}

}  // namespace
}  // namespace qova::ai
