// The OpenAI-compatible provider against a real loopback server speaking chat-completions
// and /models.
#include "ai/openai.h"
#include "outils.h"
#include "serveur.h"

namespace qova::ai {
namespace {

using test::MAINTENANT;

// Runs the OpenAI-compatible provider against a loopback HTTP server and checks both what it sends
// and how it reads the answers. The fixture's chat route replies with whatever `statut` and
// `reponse` hold when a request arrives, so a test sets them first, then calls `analyser_rappel`.
// Connection tests instead choose a canned model list or failure through the base address. The
// server records the requests its routes match, which lets tests inspect paths, headers and bodies
// afterwards. Availability is checked last, without a server.
std::string chat(const std::string& contenu) {
    return nlohmann::json{
        {"choices", {{{"message", {{"role", "assistant"}, {"content", contenu}}}}}}}
        .dump();
}

class OpenAITest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::a_paris();
        // The handler captures `this` and reads the two fields per request, so a test can change
        // them between calls without registering the route again.
        serveur.route("POST", "/v1/chat/completions", [this](const auto&, httplib::Response& r) {
            r.status = statut;
            r.set_content(reponse, "application/json");
        });
        // Each first path segment names the behaviour of a connection-test case.
        serveur.route("GET", R"(/(\w+)/models)",
                      [](const httplib::Request& q, httplib::Response& r) {
                          // The whole path must match, with a single segment before `/models`:
                          // `/inconnu/v1/models` fits no route and gets the server's own 404.
                          // Names without a special case, such as `ok`, receive the default list
                          // with status 200.
                          r.set_content(modeles(q.matches[1]), "application/json");
                          if (q.matches[1] == "refus") r.status = 401;
                          if (q.matches[1] == "interdit") r.status = 403;
                          if (q.matches[1] == "panne") r.status = 500;
                          // The test expects HTTP 302 to be reported, so the redirect must not be
                          // followed; following it would lead to another port and another outcome.
                          if (q.matches[1] == "redirige")
                              r.set_redirect("http://127.0.0.1:1/v1/models");
                          // Two seconds outlast the 0.5 s cap of the test transport, so the client
                          // gives up first.
                          if (q.matches[1] == "muet")
                              std::this_thread::sleep_for(std::chrono::seconds(2));
                      });
        serveur.demarrer();
    }

    static std::string modeles(const std::string& cas) {
        if (cas == "pasjson") return "<html>accueil</html>";
        // Well-formed JSON of about 2 MB: its size, not its syntax, is what must get it turned
        // down.
        if (cas == "gros") return R"({"data":[{"id":")" + std::string(2'000'000, 'q') + R"("}]})";
        if (cas == "llama")
            return R"({"data":[{"id":"/models/qwen2.5-1.5b-instruct-q4_k_m.gguf"}]})";
        if (cas == "vide") return R"({"data":[]})";
        // A bare array instead of an object with `data`. The string and the entry without `id` are
        // skipped, leaving one model, and `llama3` must match `llama3:latest`.
        if (cas == "liste") return R"([{"id":"llama3:latest"},"bruit",{"nom":"x"}])";
        if (cas == "huit") {
            nlohmann::json data = nlohmann::json::array();
            for (int i = 1; i <= 8; ++i) data.push_back({{"id", "m" + std::to_string(i)}});
            return nlohmann::json{{"data", data}}.dump();
        }
        return R"({"object":"list","data":[{"id":"qwen","object":"model"}]})";
    }

    // Builds a provider on the running server, whose port is known only after `demarrer()`. The
    // added `//` makes each base end in slashes, yet the recorded path must still be
    // `/v1/chat/completions`.
    IACompatibleOpenAI fournisseur(std::optional<std::string> cle = std::nullopt,
                                   const std::string& base = "/v1",
                                   const std::string& modele = "qwen") {
        return IACompatibleOpenAI(serveur.url(base) + "//", modele, std::move(cle),
                                  test::transport_de_test(0.5));
    }

    int statut = 200;
    std::string reponse;
    // Declared last, so destroyed first: its destructor stops and joins the server thread while
    // `statut` and `reponse`, which the handlers read, still exist.
    test::ServeurLocal serveur;
};

TEST_F(OpenAITest, SendsTheExactRequest) {
    reponse = chat(R"({"body": "Fêter", "due_at": "2026-12-15T19:00:00+01:00"})");
    fournisseur("sk-test").analyser_rappel("fêter 🎉 ce soir", MAINTENANT);
    fournisseur().analyser_rappel("fêter 🎉 ce soir", MAINTENANT);

    const auto requetes = serveur.requetes();
    // An assertion that ends the test here, because `requetes[0]` and `requetes[1]` are indexed
    // below.
    ASSERT_EQ(requetes.size(), 2u);
    for (const auto& r : requetes) {
        EXPECT_EQ(r.chemin, "/v1/chat/completions");
        EXPECT_EQ(r.entete("Content-Type"), "application/json");
        EXPECT_EQ(r.corps,
                  R"({"model":"qwen","temperature":0,"messages":[{"role":"system","content":)" +
                      test::chaine_json(test::CONTEXTE_PARIS) +
                      R"(},{"role":"user","content":"f\u00eater \ud83c\udf89 ce soir"}]})");
    }
    EXPECT_EQ(requetes[0].entete("Authorization"), "Bearer sk-test");
    EXPECT_FALSE(requetes[1].a_entete("Authorization"));
}

TEST_F(OpenAITest, ReadsTheReplyOfTheFirstChoice) {
    struct Cas {
        std::string reponse;
        std::optional<ReponseIA> attendu;
    };
    // The first reply wraps its JSON in prose and a code fence, and its body loses the outer
    // spaces. The others are valid JSON over HTTP 200 with no usable reminder: they give
    // `nullopt`, not an exception.
    const Cas cas[] = {
        {chat("Voici :\n```json\n{\"body\": \" Appeler Paul \", \"title\": \"Paul\", \"due_at\": "
              "\"2026-12-15T19:00:00+01:00\", \"severity\": \"urgent\"}\n```\nBonne soirée !"),
         ReponseIA{"Appeler Paul", "Paul", "2026-12-15T19:00:00+01:00", core::Niveau::urgent}},
        {chat("Je ne sais pas."), std::nullopt},
        {R"({"choices":[]})", std::nullopt},
        {R"({"choices":[{"message":{"content":null}}]})", std::nullopt},
        {R"({"choices":[{"message":"texte"}]})", std::nullopt},
        {R"({"choices":"rien"})", std::nullopt},
        {R"([1, 2])", std::nullopt},
    };
    for (const auto& c : cas) {
        reponse = c.reponse;
        EXPECT_EQ(fournisseur().analyser_rappel("appeler Paul ce soir", MAINTENANT), c.attendu)
            << c.reponse;
    }
}

TEST_F(OpenAITest, TransportAndProtocolFailuresAreOneShortWord) {
    // 70 nested arrays are valid JSON, but the expected error is `json`, so nesting this deep must
    // be refused. Being an array is not the reason: `[1, 2]` merely gives `nullopt` in the
    // previous test.
    const std::string profond = std::string(70, '[') + std::string(70, ']');
    struct Cas {
        int statut;
        std::string reponse;
        std::string base;
        std::string message;
    };
    // The padded `{}` is valid JSON too and fails on size alone. `/ailleurs` has no POST route, so
    // the 404 comes from the server whatever `statut` says.
    const Cas cas[] = {
        {500, R"({"error":"boom"})", "/v1", "IA injoignable : http 500"},
        {401, R"({"error":"key"})", "/v1", "IA injoignable : http 401"},
        {200, "<html>pas du JSON</html>", "/v1", "IA injoignable : json"},
        {200, profond, "/v1", "IA injoignable : json"},
        {200, std::string(1'500'000, ' ') + "{}", "/v1", "IA injoignable : taille"},
        {200, "", "/ailleurs", "IA injoignable : http 404"},
    };
    for (const auto& c : cas) {
        statut = c.statut;
        reponse = c.reponse;
        try {
            fournisseur("sk-secret", c.base).analyser_rappel("appeler Paul ce soir", MAINTENANT);
            ADD_FAILURE() << c.message;
        } catch (const IAInjoignable& e) {
            // Equality on the whole message also proves that neither the key nor the server's
            // error text leaks into it.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    IACompatibleOpenAI ferme("http://127.0.0.1:" + std::to_string(test::port_ferme()) + "/v1", "q");
    EXPECT_THROW(
        {
            try {
                ferme.analyser_rappel("x ce soir", MAINTENANT);
            } catch (const IAInjoignable& e) {
                EXPECT_STREQ(e.what(), "IA injoignable : connexion");
                // Rethrown so that `EXPECT_THROW` sees the exception; swallowed here, it would
                // count as no throw.
                throw;
            }
        },
        IAInjoignable);
}

TEST_F(OpenAITest, AKeyWithALineBreakNeverReachesAHeader) {
    reponse = chat(R"({"body": "x"})");
    auto ia = fournisseur("sk-collée\r\nX-Injecte: 1");
    EXPECT_THROW(ia.analyser_rappel("x ce soir", MAINTENANT), IAInjoignable);
    EXPECT_EQ(test::affichage(ia.tester_connexion()),
              "❌ La clé enregistrée contient un caractère invisible (retour à la ligne ?) : "
              "enregistrez-la à nouveau.");
    // Covers both calls above: the reminder and the connection test must each stop before sending
    // anything.
    EXPECT_TRUE(serveur.requetes().empty());
}

TEST_F(OpenAITest, ConnectionTestCoversEveryAnswer) {
    const std::string ferme = "http://127.0.0.1:" + std::to_string(test::port_ferme());
    struct Cas {
        std::string base;  // a path on the server, or a full address
        std::string modele;
        std::string attendu;
    };
    // An empty list counts as success, since it gives no evidence that the model is absent. With
    // eight models, only the first six are named.
    const Cas cas[] = {
        {"/ok", "qwen", "✅ Connexion réussie : 1 modèle(s), qwen compris."},
        {"/ok", "mistral", "❌ Modèle mistral absent du serveur. Disponibles : qwen"},
        {"/huit", "qwen", "❌ Modèle qwen absent du serveur. Disponibles : m1, m2, m3, m4, m5, m6"},
        {"/llama", "qwen2.5-1.5b-instruct-q4_k_m.gguf",
         "✅ Connexion réussie : 1 modèle(s), qwen2.5-1.5b-instruct-q4_k_m.gguf compris."},
        {"/vide", "nimporte", "✅ Connexion réussie : 0 modèle(s), nimporte compris."},
        {"/liste", "llama3", "✅ Connexion réussie : 1 modèle(s), llama3 compris."},
        {"/refus", "qwen", "❌ Clé refusée par le serveur."},
        {"/interdit", "qwen", "❌ Clé refusée par le serveur."},
        {"/inconnu/v1", "qwen", "❌ Adresse introuvable sur le serveur : vérifiez-la."},
        {"/panne", "qwen", "❌ Le serveur a répondu par une erreur (HTTP 500)."},
        {"/redirige", "qwen", "❌ Le serveur a répondu par une erreur (HTTP 302)."},
        {"/pasjson", "qwen", "❌ Cette adresse ne répond pas comme une API compatible OpenAI."},
        {"/gros", "qwen", "❌ Cette adresse ne répond pas comme une API compatible OpenAI."},
        {"/muet", "qwen",
         "❌ Serveur injoignable (" + serveur.url("/muet") + ") : pas de réponse à temps"},
        {ferme, "qwen", "❌ Serveur injoignable (" + ferme + ") : connexion refusée"},
    };
    for (const auto& c : cas) {
        // A leading slash marks a path on the local server; the closed-port case already carries
        // its full address.
        const std::string base = c.base.starts_with("/") ? serveur.url(c.base) : c.base;
        IACompatibleOpenAI ia(base, c.modele, "sk-test", test::transport_de_test(0.5));
        EXPECT_EQ(test::affichage(ia.tester_connexion()), c.attendu) << c.base;
    }
    // Requests are recorded in arrival order, so the front one belongs to the first `/ok` case.
    EXPECT_EQ(serveur.requetes().front().entete("Authorization"), "Bearer sk-test");
}

TEST(OpenAIDisponible, NeedsAnAddressAModelAndARequiredKey) {
    // The final `true` makes the key mandatory: this provider and the next differ only by their
    // key. With that argument left out, a local address and a model are enough.
    EXPECT_FALSE(IACompatibleOpenAI("https://api.openai.com/v1", "gpt-4o-mini", std::nullopt,
                                    nullptr, 30.0, true)
                     .disponible());
    EXPECT_TRUE(
        IACompatibleOpenAI("https://api.openai.com/v1", "gpt-4o-mini", "sk", nullptr, 30.0, true)
            .disponible());
    EXPECT_TRUE(IACompatibleOpenAI("http://127.0.0.1:11434/v1", "llama3").disponible());
    EXPECT_FALSE(IACompatibleOpenAI("http://127.0.0.1:11434/v1", "").disponible());
    // An address made only of slashes counts as no address.
    EXPECT_FALSE(IACompatibleOpenAI("///", "llama3").disponible());
}

}  // namespace
}  // namespace qova::ai
