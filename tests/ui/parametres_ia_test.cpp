// The settings window's AI tab against real HTTP servers on 127.0.0.1 speaking the OpenAI
// protocol, with keys in the real test keyring.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <httplib.h>

#include "core/fournisseurs_ia.h"
#include "parametres_fixture.h"
#include "platform/secrets/secrets.h"
#include "support/process.h"

namespace qova::test {
namespace {

// A server of the OpenAI protocol's model list; it records the key each request carried.
class ServeurModeles {
  public:
    // The port is chosen by the system and known before the thread starts, so `url` is valid once
    // the constructor returns. The constructor also waits for the server to run, so that a test
    // ending early can still stop it.
    explicit ServeurModeles(std::string cle_attendue) : cle_(std::move(cle_attendue)) {
        serveur_.Get("/v1/models", [this](const httplib::Request& r, httplib::Response& rep) {
            {
                std::unique_lock garde(verrou_);
                // Recorded before the wait, so a test can see that a request has arrived while its
                // answer is still held back.
                autorisations_.push_back(r.get_header_value("Authorization"));
                // The wait releases the mutex, which lets `autorisations` and `liberer` take it
                // meanwhile. With nothing held back, the condition is already true and the handler
                // goes straight on.
                condition_.wait(garde, [&] { return !retenu_; });
            }
            // A request without the header reads as an empty string and is refused as well.
            if (r.get_header_value("Authorization") != "Bearer " + cle_) {
                rep.status = 401;
                rep.set_content(R"({"error": {"message": "bad key"}})", "application/json");
                return;
            }
            rep.set_content(R"({"object": "list", "data": [{"id": "m1"}, {"id": "m2"}]})",
                            "application/json");
        });
        port_ = serveur_.bind_to_any_port("127.0.0.1");
        fil_ = std::thread([this] { serveur_.listen_after_bind(); });
        while (!serveur_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ServeurModeles() {
        // A handler still waiting would never finish, and stopping the server and joining its
        // thread would hang.
        liberer();
        serveur_.stop();
        fil_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }
    // Returns a copy taken under the lock, because handlers append from the server's threads.
    std::vector<std::string> autorisations() {
        std::lock_guard garde(verrou_);
        return autorisations_;
    }
    // Answers wait until `liberer`.
    void retenir() {
        std::lock_guard garde(verrou_);
        retenu_ = true;
    }
    void liberer() {
        {
            std::lock_guard garde(verrou_);
            retenu_ = false;
        }
        // Notified after the lock is released, so a woken handler can take the mutex at once.
        condition_.notify_all();
    }

  private:
    std::string cle_;
    httplib::Server serveur_;
    int port_ = 0;
    std::thread fil_;
    std::mutex verrou_;
    std::condition_variable condition_;
    bool retenu_ = false;
    std::vector<std::string> autorisations_;
};

class OngletIATest : public ParametresTest {
  protected:
    void SetUp() override {
        // The keys must go to the private test keyring, never to the user's.
        ASSERT_TRUE(std::getenv("QOVA_TEST_KEYRING")) << "run under scripts/test-env.sh";
        ParametresTest::SetUp();
        ASSERT_TRUE(plate->secret_store().sur()) << "the test keyring is not in use";
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at its first assertion, so the variable is tested
        // again before any key is touched. The keys are reset here so that one test's key is not
        // found by the next.
        if (std::getenv("QOVA_TEST_KEYRING"))
            for (const char* nom : {"custom_api_key", "local_api_key", "openai_api_key"})
                plate->secret_store().ecrire(nom, std::nullopt);
    }

    // Asks the keyring through a separate program instead of the platform object, so the check
    // does not rely on the code under test.
    std::string cle_dans_le_trousseau(const std::string& nom) {
        return executer({"secret-tool", "lookup", "service", "qova-memo", "username", nom}).out;
    }
    // The radio buttons share one variable, so asking the "none" button gives the selected code
    // whichever it is.
    std::string fournisseur(ui::FenetreParametres& f) {
        return tk.eval({"set", f.champs().fournisseurs.at("none").option("-variable")});
    }
    bool coche(ui::FenetreParametres& f, const std::string& code) {
        return tk.eval({"set", f.champs().repli.at(code).option("-variable")}) == "1";
    }
    // Waits for the connection test's line.
    std::string resultat(ui::FenetreParametres& f) {
        // Call it just after clicking the test button: any text other than the "in progress" one,
        // even an earlier result, ends the wait. If the wait gives up, the text still shown is
        // returned and the caller's comparison fails.
        const std::string en_cours = i18n::t("ia.test_en_cours");
        attendre_tk(tk, [&] { return texte(f.champs().resultat) != en_cours; });
        return texte(f.champs().resultat);
    }
};

// Every provider the factory knows is offered, each with its own help, address field and
// suggested model, and a fallback box for each but "none"; the assistant offers them all too.
TEST_F(OngletIATest, EveryListedProviderIsOfferedWithItsOwnFields) {
    auto& f = ouvrir();
    for (const auto& p : core::FOURNISSEURS) {
        const std::string code(p.code);
        SCOPED_TRACE(code);
        ASSERT_TRUE(f.champs().fournisseurs.contains(code));
        EXPECT_EQ(texte(f.champs().fournisseurs.at(code)), i18n::t(p.libelle));
        // Compares two booleans, so it fails both when a box is missing and when "none" has one.
        EXPECT_EQ(f.champs().repli.contains(code), code != "none");
        // The help, address and model checked below belong to the selected provider, so each one
        // is selected first.
        invoquer(f.champs().fournisseurs.at(code));
        EXPECT_EQ(texte(f.champs().aide), i18n::t(p.aide, {{"app", "QOVA Zozo"}}));
        EXPECT_EQ(desactive(f.champs().url), !p.avec_adresse);
        EXPECT_EQ(valeur(f.champs().url), p.adresse_proposee);
        EXPECT_EQ(valeur(f.champs().modele),
                  p.modeles_suggeres.empty() ? "" : p.modeles_suggeres.front());
    }
    // The loop proves that each listed provider has a button; equal sizes prove that there is no
    // extra one.
    EXPECT_EQ(f.champs().fournisseurs.size(), core::FOURNISSEURS.size());
}

TEST_F(OngletIATest, TestsWithTheTypedKeyThenStoresItInTheKeyringOnly) {
    ServeurModeles serveur("sk-test-0123456789");
    ecrire_config(R"({"ai": {"provider": "custom", "model": "m1", "base_url": ")" + serveur.url() +
                  R"("}})");
    // The raw text is kept, not the parsed JSON, so that even a rewrite with the same values in
    // another layout would be noticed.
    const std::string avant = lire_fichier(fichier_config());
    auto& f = ouvrir();
    // The flat form fills the main provider's fields.
    EXPECT_EQ(fournisseur(f), "custom");
    EXPECT_EQ(valeur(f.champs().url), serveur.url());
    EXPECT_EQ(valeur(f.champs().modele), "m1");
    EXPECT_EQ(valeur(f.champs().cle), "");
    EXPECT_EQ(texte(f.champs().etat_cle), i18n::t("ia.cle_absente"));
    EXPECT_EQ(f.champs().cle.option("-show"), "•");

    saisir(f.champs().cle, "sk-wrong-key-00");
    invoquer(f.champs().tester);
    // The mark takes three bytes in UTF-8 and the space one, so four bytes are compared. The rest
    // of the message is left free.
    EXPECT_EQ(resultat(f).substr(0, 4), "❌ ");
    EXPECT_EQ(f.champs().resultat.option("-foreground"), ui::ROUGE);

    // The spaces around the key must be gone both from the header sent and from the stored key, as
    // checked below.
    saisir(f.champs().cle, "  sk-test-0123456789 ");
    invoquer(f.champs().tester);
    EXPECT_EQ(resultat(f).substr(0, 4), "✅ ") << texte(f.champs().resultat);
    EXPECT_EQ(f.champs().resultat.option("-foreground"), ui::VERT);
    // The refused key was recorded earlier, so the last entry is the one to look at.
    EXPECT_EQ(serveur.autorisations().back(), "Bearer sk-test-0123456789");
    EXPECT_EQ(lire_fichier(fichier_config()), avant) << "a test saves nothing";

    invoquer(f.champs().enregistrer_ia);
    EXPECT_EQ(cle_dans_le_trousseau("custom_api_key"), "sk-test-0123456789");
    const std::string fichier = lire_fichier(fichier_config());
    // Searches the whole file for the start of the key, so a copy under any name would be found.
    EXPECT_EQ(fichier.find("sk-test"), std::string::npos) << fichier;
    EXPECT_EQ(config()["ai"]["provider"], "custom");
    // The section was read in its flat form, with the model directly under "ai"; saving writes it
    // under the provider's own name.
    EXPECT_EQ(config()["ai"]["custom"]["model"], "m1");
    EXPECT_EQ(config()["ai"]["custom"]["base_url"], serveur.url());
    EXPECT_EQ(rechargements, 1);
    EXPECT_EQ(valeur(f.champs().cle), "");
    // The summary shows the first three and last two characters: "sk-test-" has 8 and the digits
    // 10, which makes 18.
    EXPECT_EQ(texte(f.champs().etat_cle), "Clé enregistrée : sk-…89 (18 caractères)");
    EXPECT_EQ(texte(f.champs().resultat), i18n::t("ia.enregistre"));

    // An empty key field keeps the stored key.
    invoquer(f.champs().enregistrer_ia);
    EXPECT_EQ(cle_dans_le_trousseau("custom_api_key"), "sk-test-0123456789");
}

TEST_F(OngletIATest, ATypedKeyGoesOnlyToTheSelectedProviderAndIsClearedOnSwitching) {
    // Each server accepts a different key, so a key sent to the wrong one shows up in its record.
    ServeurModeles principal("sk-custom-0000000"), secours("sk-local-1111111");
    // The fallback's key is stored before the window opens, while the main provider's is only
    // typed and never saved.
    plate->secret_store().ecrire("local_api_key", "sk-local-1111111");
    ecrire_config(
        R"({"ai": {"provider": "custom", "fallback": ["local"], "custom": {"base_url": ")" +
        principal.url() + R"(", "model": "m1"}, "local": {"base_url": ")" + secours.url() +
        R"(", "model": "m2"}}})");
    auto& f = ouvrir();
    saisir(f.champs().cle, "sk-custom-0000000");
    invoquer(f.champs().tester);
    // Only the wait matters here: the text is ignored, and the headers are checked once the test
    // has ended.
    resultat(f);
    // Fatal assertions, because calling `back` on an empty vector is undefined.
    ASSERT_FALSE(principal.autorisations().empty());
    ASSERT_FALSE(secours.autorisations().empty());
    EXPECT_EQ(principal.autorisations().back(), "Bearer sk-custom-0000000");
    EXPECT_EQ(secours.autorisations().back(), "Bearer sk-local-1111111")
        << "the fallback got the key typed for the main provider";

    invoquer(f.champs().fournisseurs.at("openai"));
    EXPECT_EQ(valeur(f.champs().cle), "") << "a typed key outlived its provider";
}

TEST_F(OngletIATest, FallbacksKeepTheirSavedOrderAndExcludeTheMainProvider) {
    ecrire_config(
        R"({"ai": {"provider": "anthropic", "fallback": ["local", "openai"], "model": "claude-x"}})");
    auto& f = ouvrir();
    // The main provider cannot be its own fallback: its box is disabled and unticked.
    EXPECT_TRUE(desactive(f.champs().repli.at("anthropic")));
    EXPECT_FALSE(coche(f, "anthropic"));
    EXPECT_TRUE(coche(f, "local"));
    // A newly ticked box goes to the end: the saved local, openai becomes local, openai, custom,
    // with anthropic in front as the main provider.
    invoquer(f.champs().repli.at("custom"));
    EXPECT_EQ(texte(f.champs().ordre),
              i18n::t("ia.ordre",
                      {{"chaine", i18n::t("ia.anthropic") + " → " + i18n::t("ia.locale") + " → " +
                                      i18n::t("ia.openai") + " → " + i18n::t("ia.custom")}}));
    invoquer(f.champs().enregistrer_ia);
    EXPECT_EQ(config()["ai"]["fallback"], nlohmann::json({"local", "openai", "custom"}));
    EXPECT_EQ(config()["ai"]["anthropic"]["model"], "claude-x");

    // A model typed for one provider comes back after visiting another.
    invoquer(f.champs().fournisseurs.at("openai"));
    saisir(f.champs().modele, "gpt-perso");
    invoquer(f.champs().fournisseurs.at("custom"));
    // Nothing was saved for this provider, so its suggested address is shown.
    EXPECT_EQ(valeur(f.champs().url), "https://…/v1");
    invoquer(f.champs().fournisseurs.at("local"));
    EXPECT_EQ(valeur(f.champs().url), "http://127.0.0.1:11434/v1");
    invoquer(f.champs().fournisseurs.at("openai"));
    // Typed text is kept for each provider while the window is open; nothing has been saved since
    // it was typed.
    EXPECT_EQ(valeur(f.champs().modele), "gpt-perso");
    EXPECT_TRUE(desactive(f.champs().url));

    invoquer(f.champs().enregistrer_ia);
    EXPECT_EQ(config()["ai"]["provider"], "openai");
    // The selected provider's model is also found directly under "ai", not only in its own
    // section.
    EXPECT_EQ(config()["ai"]["model"], "gpt-perso");

    // Without a main provider there is nothing to fall back from, so each box is unticked and
    // disabled.
    invoquer(f.champs().fournisseurs.at("none"));
    for (const auto& [code, boite] : f.champs().repli) {
        EXPECT_TRUE(desactive(boite)) << code;
        EXPECT_FALSE(coche(f, code)) << code;
    }
    invoquer(f.champs().enregistrer_ia);
    // The list is stored as an empty array, neither left out nor null, and the earlier three
    // entries are gone.
    EXPECT_EQ(config()["ai"]["fallback"], nlohmann::json::array());
}

TEST_F(OngletIATest, AResultArrivingAfterTheWindowWasRebuiltIsDropped) {
    ServeurModeles serveur("sk-test-0123456789");
    ecrire_config(R"({"ai": {"provider": "custom", "base_url": ")" + serveur.url() + R"("}})");
    std::atomic<bool> rendu = false;
    auto ctx = contexte();
    // The real function is copied into the capture before the assignment replaces it; the wrapper
    // only adds a signal that the result was delivered.
    ctx.ia.tester = [reel = ctx.ia.tester, &rendu](const core::Reglages::IA& section,
                                                   const ui::LireSecret& lire,
                                                   std::function<void(ui::ResultatConnexion)> fin) {
        reel(section, lire, [fin, &rendu](ui::ResultatConnexion r) {
            // The flag is set after the window's own callback has returned, so waiting for it
            // guarantees that the old result was handed over before the final check.
            fin(std::move(r));
            rendu = true;
        });
    };
    auto& f = ouvrir(ctx);
    // Held back before the click, otherwise the answer could arrive before the window is rebuilt.
    serveur.retenir();
    invoquer(f.champs().tester);
    // Rebuilding before the request reached the server would not prove that a test was still under
    // way.
    ASSERT_TRUE(attendre_tk(tk, [&] { return !serveur.autorisations().empty(); }));
    f._recharger_fenetre();
    serveur.liberer();
    ASSERT_TRUE(attendre_tk(tk, [&] { return rendu.load(); }));
    // Lets pending events run, so that a late update of the label would show before the check.
    tk.traiter_evenements();
    EXPECT_EQ(texte(f.champs().resultat), "") << "the old window's result reached the new one";
}

}  // namespace
}  // namespace qova::test
