// The Anthropic provider against a real loopback server speaking the Messages API.
#include "ai/anthropic.h"
#include "outils.h"
#include "serveur.h"

namespace qova::ai {
namespace {

using test::MAINTENANT;

class AnthropicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::a_paris();
        serveur.route("POST", R"(/(\w+)/v1/messages)",
                      [this](const httplib::Request& q, httplib::Response& r) {
                          const std::string cas = q.matches[1];
                          r.set_content(reponse, "application/json");
                          if (cas == "invalide") r.status = 401;
                          if (cas == "droit") r.status = 403;
                          if (cas == "modele") r.status = 404;
                          if (cas == "surcharge") r.status = 529;
                          if (cas == "gros")
                              r.set_content(std::string(2'000'000, 'x'), "application/json");
                      });
        serveur.demarrer();
    }

    IAAnthropic fournisseur(const std::string& modele, const std::string& cas = "ok",
                            const std::string& cle = "sk-ant-test") {
        return IAAnthropic(cle, modele, test::transport_de_test(0.5), 30.0,
                           serveur.url("/" + cas) + "/");
    }

    std::string reponse = R"({"content":[{"type":"text","text":"{\"body\": \"x\"}"}]})";
    test::ServeurLocal serveur;
};

TEST_F(AnthropicTest, SendsTheExactRequestWithEffortOnlyForListedModels) {
    const std::string debut = R"({"model":")";
    const std::string milieu =
        R"(","max_tokens":2000,"system":)" + test::chaine_json(test::CONTEXTE_PARIS) +
        R"(,"messages":[{"role":"user","content":"appeler Paul \u00e0 midi"}])";
    struct Cas {
        std::string modele;
        std::string fin;
    };
    const Cas cas[] = {
        {"claude-opus-5", R"(,"output_config":{"effort":"low"}})"},
        {"claude-sonnet-4-6-20261001", R"(,"output_config":{"effort":"low"}})"},
        {"claude-mythos-5", R"(,"output_config":{"effort":"low"}})"},
        {"claude-haiku-4-5", "}"},
        {"claude-sonnet-4-5", "}"},
    };
    for (const auto& c : cas) {
        fournisseur(c.modele).analyser_rappel("appeler Paul à midi", MAINTENANT);
        const auto r = serveur.requetes().back();
        EXPECT_EQ(r.chemin, "/ok/v1/messages");
        EXPECT_EQ(r.corps, debut + c.modele + milieu + c.fin);
        EXPECT_EQ(r.entete("x-api-key"), "sk-ant-test");
        EXPECT_EQ(r.entete("anthropic-version"), "2023-06-01");
        EXPECT_EQ(r.entete("Content-Type"), "application/json");
        EXPECT_FALSE(r.a_entete("Authorization"));
    }
}

TEST_F(AnthropicTest, ReadsOnlyTheTextElements) {
    struct Cas {
        std::string reponse;
        std::optional<ReponseIA> attendu;
    };
    const Cas cas[] = {
        {R"({"content":[{"type":"thinking","thinking":"{\"body\": \"faux\"}"},)"
         R"({"type":"text","text":"{\"body\": \"Appeler\", "},{"text":"\"severity\": \"important\"}"}]})",
         ReponseIA{"Appeler", "", std::nullopt, core::Niveau::important}},
        {R"({"content":[{"type":"text"},{"type":"text","text":"{\"body\":\"a\"}"}]})",
         ReponseIA{"a", "", std::nullopt, core::Niveau::normal}},
        {R"({"content":null})", std::nullopt},
        {R"({"id":"msg"})", std::nullopt},
        {R"({"content":["texte"]})", std::nullopt},
        {R"({"content":[{"type":"text","text":42}]})", std::nullopt},
    };
    for (const auto& c : cas) {
        reponse = c.reponse;
        EXPECT_EQ(fournisseur("claude-haiku-4-5").analyser_rappel("x ce soir", MAINTENANT),
                  c.attendu)
            << c.reponse;
    }
}

TEST_F(AnthropicTest, ConnectionTestCoversEveryAnswer) {
    const std::string ferme = "http://127.0.0.1:" + std::to_string(test::port_ferme());
    struct Cas {
        std::string cas, cle, attendu;
    };
    const Cas cas[] = {
        {"ok", "sk-ant", "✅ Anthropic répond, modèle claude-haiku-4-5 prêt."},
        {"gros", "sk-ant", "✅ Anthropic répond, modèle claude-haiku-4-5 prêt."},
        {"ok", "", "❌ Aucune clé Anthropic enregistrée."},
        {"invalide", "sk-ant", "❌ Clé Anthropic refusée : vérifiez-la."},
        {"droit", "sk-ant", "❌ Cette clé Anthropic n'a pas le droit d'utiliser ce modèle."},
        {"modele", "sk-ant", "❌ Modèle inconnu chez Anthropic : claude-haiku-4-5"},
        {"surcharge", "sk-ant", "❌ Anthropic a répondu par une erreur (HTTP 529)."},
    };
    for (const auto& c : cas)
        EXPECT_EQ(test::affichage(fournisseur("claude-haiku-4-5", c.cas, c.cle).tester_connexion()),
                  c.attendu)
            << c.cas;
    // No key: nothing was sent for that case.
    EXPECT_EQ(serveur.requetes().size(), 6u);
    const auto ping = serveur.requetes().front();
    EXPECT_EQ(
        ping.corps,
        R"({"model":"claude-haiku-4-5","max_tokens":1,"messages":[{"role":"user","content":"ping"}]})");
    EXPECT_EQ(ping.entete("x-api-key"), "sk-ant");

    IAAnthropic injoignable("sk-ant", "claude-haiku-4-5", nullptr, 30.0, ferme);
    EXPECT_EQ(test::affichage(injoignable.tester_connexion()),
              "❌ Anthropic est injoignable : connexion refusée");
}

TEST(AnthropicModeles, AdaptiveThinkingByPrefix) {
    EXPECT_TRUE(_pensee_adaptative("claude-opus-4-8"));
    EXPECT_TRUE(_pensee_adaptative("claude-fable-5-20270101"));
    EXPECT_FALSE(_pensee_adaptative("claude-opus-4-5"));
    EXPECT_FALSE(_pensee_adaptative("claude-haiku-4-5"));
    EXPECT_FALSE(IAAnthropic("").disponible());
    EXPECT_TRUE(IAAnthropic("k").disponible());
}

}  // namespace
}  // namespace qova::ai
