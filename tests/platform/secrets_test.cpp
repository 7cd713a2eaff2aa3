/*
 * Checks how secrets are masked, stored and read back, and which store is chosen. The file store
 * and the keyring store share one contract: an absent value on reading means no secret, and
 * writing an absent value deletes it. The choice goes through a probe written to the keyring and
 * read back; a keyring that is missing, unfit or unfaithful gives way to files. The rules run
 * against an in-memory keyring, the rest against a real Secret Service when the environment has
 * one, and against a dead bus in a separate process.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "platform/outils.h"
#include "platform/secrets/secrets.h"
#include "platform/secrets/trousseau_secret_service.h"
#include "platform/system/base.h"
#include "platform/system/linux.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using qova::platform::ANCIEN_SERVICE;
using qova::platform::FileSecretStore;
using qova::platform::KeyringSecretStore;
using qova::platform::SecretStore;
using qova::platform::SERVICE;
using qova::platform::Trousseau;
using qova::platform::TrousseauSecretService;
using qova::test::CaptureJournal;
using qova::test::lire_fichier;
using qova::test::mode;
using qova::test::TempHome;

namespace {

bool trousseau_de_test() {
    return std::getenv("QOVA_TEST_KEYRING") != nullptr;
}

// A keyring facility whose backend and answers the test decides: real keyrings never report
// a chaining backend without backends, nor read back something else than what was written.
class TrousseauImpose : public Trousseau {
  public:
    Backend backend_impose{"SecretService", std::nullopt};
    std::optional<std::string> relu_impose;
    std::map<std::pair<std::string, std::string>, std::string> entrees;

    Backend backend() override { return backend_impose; }
    std::optional<std::string> lire(const std::string& s, const std::string& c) override {
        // The forced answer wins over whatever is stored, while writes still land in the map, so a
        // test can see both.
        if (relu_impose) return relu_impose;
        const auto it = entrees.find({s, c});
        if (it == entrees.end()) return std::nullopt;
        return it->second;
    }
    void definir(const std::string& s, const std::string& c, const std::string& v) override {
        entrees[{s, c}] = v;
    }
    void supprimer(const std::string& s, const std::string& c) override { entrees.erase({s, c}); }
};

}  // namespace

TEST(Masquer, NeMontreRienDUneCleCourte) {
    // Lengths count characters, not bytes: eight é are hidden like eight digits. Up to eight, the
    // mask is fixed and the length given as 0, so neither tells anything about the key. From nine
    // on, the first three and last two characters show: sk-proj-abcdefXYZ gives sk-…YZ and 17.
    const std::pair<std::string, qova::platform::CleMasquee> cas[] = {
        {"", {"••••••", 0}},
        {"a", {"••••••", 0}},
        {"12345678", {"••••••", 0}},
        {"éééééééé", {"••••••", 0}},
        {"123456789", {"123…89", 9}},
        {"sk-proj-abcdefXYZ", {"sk-…YZ", 17}},
        {"éàü45678€ô", {"éàü…€ô", 10}},
    };
    for (const auto& [valeur, attendu] : cas) {
        const qova::platform::CleMasquee masque = SecretStore::masquer(valeur);
        EXPECT_EQ(masque, attendu) << valeur << " → " << masque.texte << " " << masque.longueur;
    }
}

TEST(FileSecretStore, EcritLaValeurSeuleEnFichierPriveDansUnDossierPrive) {
    TempHome home;
    FileSecretStore coffre(home.config() / "qova-memo");
    EXPECT_EQ(coffre.nom(), "fichier");
    EXPECT_FALSE(coffre.sur());
    EXPECT_EQ(coffre.description(), "fichiers protégés (repli, moins sûr qu'un coffre système)");
    EXPECT_EQ(coffre.lire("openai_api_key"), std::nullopt);

    coffre.ecrire("openai_api_key", "sk-clé-1");
    const fs::path fichier = home.config() / "qova-memo" / "secrets" / "openai_api_key";
    EXPECT_EQ(lire_fichier(fichier), "sk-clé-1");
    EXPECT_EQ(mode(fichier.parent_path()), 0700u);
    EXPECT_EQ(mode(fichier), 0600u);
    EXPECT_EQ(coffre.lire("openai_api_key"), "sk-clé-1");

    // An older file readable by others is made private again before the value goes in.
    fs::permissions(fichier, fs::perms(0644));
    fs::permissions(fichier.parent_path(), fs::perms(0755));
    // The new value is shorter than the old one, so leftovers of the old would show in the file.
    coffre.ecrire("openai_api_key", "court");
    EXPECT_EQ(lire_fichier(fichier), "court");
    EXPECT_EQ(mode(fichier), 0600u);
    EXPECT_EQ(mode(fichier.parent_path()), 0700u);

    // Writing no value removes the file, and doing so again when it is gone is no error.
    coffre.ecrire("openai_api_key", std::nullopt);
    EXPECT_FALSE(fs::exists(fichier));
    EXPECT_EQ(coffre.lire("openai_api_key"), std::nullopt);
    EXPECT_NO_THROW(coffre.ecrire("openai_api_key", std::nullopt));
}

TEST(FileSecretStore, UnFichierEditeALaMainSeLitSansSesBlancs) {
    TempHome home;
    FileSecretStore coffre(home.config());
    // Blanks go from both ends, and what is then empty counts as no secret, like a missing file.
    const std::pair<std::string, std::optional<std::string>> cas[] = {
        {"sk-abc\n", "sk-abc"},
        {"  sk-abc \r\n\t", "sk-abc"},
        {" \n\t ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [contenu, attendu] : cas) {
        qova::test::ecrire_fichier(coffre.dossier() / "custom_api_key", contenu);
        EXPECT_EQ(coffre.lire("custom_api_key"), attendu) << '"' << contenu << '"';
    }
}

TEST(FileSecretStore, UnNomNeSortJamaisDuDossier) {
    TempHome home;
    FileSecretStore coffre(home.config());
    // The name becomes a file name, so a separator, a dot name or an empty name is refused on
    // reading as well as on writing.
    for (const std::string nom : {"../config.json", "a/b", "..", ".", ""}) {
        EXPECT_THROW(coffre.ecrire(nom, "x"), std::invalid_argument) << nom;
        EXPECT_THROW(coffre.lire(nom), std::invalid_argument) << nom;
    }
    EXPECT_FALSE(fs::exists(home.root() / "config.json"));
}

TEST(KeyringSecretStore, LitLAncienServiceTantQueLeNouveauNaRien) {
    auto trousseau = std::make_shared<TrousseauImpose>();
    KeyringSecretStore coffre(trousseau);
    // Reads try SERVICE first and then ANCIEN_SERVICE; writes and deletions touch SERVICE alone.
    // That is why deleting the new key brings the old one back.
    trousseau->definir(ANCIEN_SERVICE, "anthropic_api_key", "ancienne");
    EXPECT_EQ(coffre.lire("anthropic_api_key"), "ancienne");
    coffre.ecrire("anthropic_api_key", "nouvelle");
    EXPECT_EQ(trousseau->entrees.at({SERVICE, "anthropic_api_key"}), "nouvelle");
    EXPECT_EQ(coffre.lire("anthropic_api_key"), "nouvelle");
    coffre.ecrire("anthropic_api_key", std::nullopt);
    EXPECT_EQ(coffre.lire("anthropic_api_key"), "ancienne") << "the former entry is left alone";
    trousseau->definir(SERVICE, "anthropic_api_key", "");
    EXPECT_EQ(coffre.lire("anthropic_api_key"), "ancienne") << "an empty entry counts as none";
}

TEST(KeyringUtilisable, RefuseLesBackendsQuiNeGardentRien) {
    // A chaining backend is judged by what it chains: a missing list and an empty one are both
    // refused, a list holding SecretService is accepted.
    const std::pair<Trousseau::Backend, bool> cas[] = {
        {{"SecretService", std::nullopt}, true},
        {{"keyring.backends.fail.Keyring", std::nullopt}, false},
        {{"NullKeyring", std::nullopt}, false},
        {{"ChainerBackend", std::nullopt}, false},
        {{"ChainerBackend", std::vector<std::string>{}}, false},
        {{"ChainerBackend", std::vector<std::string>{"SecretService"}}, true},
    };
    for (const auto& [backend, accepte] : cas) {
        auto trousseau = std::make_shared<TrousseauImpose>();
        trousseau->backend_impose = backend;
        EXPECT_EQ(qova::platform::_keyring_utilisable([&] { return trousseau; }) != nullptr,
                  accepte)
            << backend.type;
    }
    // A factory that throws counts as no keyring; the error does not reach the caller.
    EXPECT_EQ(qova::platform::_keyring_utilisable(
                  []() -> std::shared_ptr<Trousseau> { throw std::runtime_error("absent"); }),
              nullptr);
}

TEST(ChoisirSecretStore, UneSondeReluFausseChoisitLesFichiers) {
    TempHome home;
    auto trousseau = std::make_shared<TrousseauImpose>();
    // The backend looks fit, so only the read-back of the probe can rule it out: the value
    // returned is not the one written.
    trousseau->relu_impose = "pas ok";
    auto coffre = qova::platform::choisir_secret_store(home.config(), [&] { return trousseau; });
    EXPECT_EQ(coffre->nom(), "fichier");
    EXPECT_EQ(trousseau->entrees.count({SERVICE, "_sonde"}), 1u) << "a failed probe stays";

    auto bon = std::make_shared<TrousseauImpose>();
    auto choisi = qova::platform::choisir_secret_store(home.config(), [&] { return bon; });
    EXPECT_EQ(choisi->nom(), "keyring");
    EXPECT_TRUE(bon->entrees.empty()) << "the probe is removed";
}

// --- Against the real gnome-keyring of the test environment ---

// Each test owns its account names: tests run in parallel against the same keyring.
class VraiTrousseau : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!trousseau_de_test()) GTEST_SKIP() << "needs scripts/test-env.sh (QOVA_TEST_KEYRING)";
    }
    void TearDown() override {
        // Both services are cleaned for each account, even when an assertion stopped the test.
        // After a skip the list is empty, so no deletion is asked of the keyring.
        for (const std::string& compte : comptes_)
            for (const char* service : {SERVICE, ANCIEN_SERVICE})
                trousseau.supprimer(service, compte);
    }
    std::string compte(const std::string& nom) {
        // The process number keeps the accounts of parallel test processes apart, and the name is
        // recorded before use so that TearDown can find it. It is returned as a copy, since a
        // later call may move the list's strings.
        comptes_.push_back(nom + "-" + std::to_string(::getpid()));
        return comptes_.back();
    }
    TrousseauSecretService trousseau;

  private:
    std::vector<std::string> comptes_;
};

TEST_F(VraiTrousseau, EcritRelitEtSupprimeParServiceEtCompte) {
    const std::string cle = compte("openai_api_key");
    EXPECT_EQ(trousseau.backend().type, "SecretService");
    EXPECT_EQ(trousseau.lire(SERVICE, cle), std::nullopt);
    trousseau.definir(SERVICE, cle, "sk-réel-1");
    trousseau.definir(ANCIEN_SERVICE, cle, "sk-ancien");
    EXPECT_EQ(trousseau.lire(SERVICE, cle), "sk-réel-1");
    EXPECT_EQ(trousseau.lire(ANCIEN_SERVICE, cle), "sk-ancien");
    // Writing to an existing account replaces its value, and deleting under one service leaves the
    // other's entry alone.
    trousseau.definir(SERVICE, cle, "sk-réel-2");
    EXPECT_EQ(trousseau.lire(SERVICE, cle), "sk-réel-2");
    trousseau.supprimer(SERVICE, cle);
    EXPECT_EQ(trousseau.lire(SERVICE, cle), std::nullopt);
    EXPECT_EQ(trousseau.lire(ANCIEN_SERVICE, cle), "sk-ancien");
}

TEST_F(VraiTrousseau, LaPlateformeChoisitLeCoffreEtNeJournaliseAucunSecret) {
    TempHome home;
    // The capture starts before the platform is used, so that it covers the choice of the store as
    // well as the reads and writes.
    CaptureJournal journal;
    qova::platform::PlateformeLinux p;
    p.preparer();
    const std::string nom = compte("local_api_key");
    const std::string cle = "sk-secret-a-ne-jamais-voir-42";
    p.stocker_secret(nom, cle);
    EXPECT_EQ(p.secret_store().nom(), "keyring");
    EXPECT_TRUE(p.secret_store().sur());
    EXPECT_EQ(p.secret_store().description(), "coffre système (SecretService)");
    EXPECT_EQ(p.lire_secret(nom), cle);
    EXPECT_EQ(trousseau.lire(SERVICE, nom), cle);
    EXPECT_FALSE(fs::exists(p.config_dir() / "secrets")) << "nothing written in clear";
    p.stocker_secret(nom, std::nullopt);
    EXPECT_EQ(p.lire_secret(nom), std::nullopt);
    EXPECT_EQ(journal.texte().find(cle), std::string::npos) << journal.texte();
}

// A process whose session bus leads nowhere: no Secret Service at all.
TEST(SansSecretService, LeCoffreFichiersEstChoisiEnMoinsDUneSeconde) {
    // This branch is the relaunched process, which the parent below starts with a bus address
    // where nothing listens.
    if (std::getenv("QOVA_SANS_BUS")) {
        TempHome home;
        CaptureJournal journal;
        qova::platform::PlateformeLinux p;
        // The clock surrounds the first request for the store, the one that has to make the
        // choice.
        const auto debut = std::chrono::steady_clock::now();
        EXPECT_EQ(p.secret_store().nom(), "fichier");
        EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(1));
        const std::string cle = "sk-fichier-secret-77";
        p.stocker_secret("openai_api_key", cle);
        EXPECT_EQ(mode(p.config_dir() / "secrets" / "openai_api_key"), 0600u);
        EXPECT_EQ(p.lire_secret("openai_api_key"), cle);
        EXPECT_EQ(journal.texte().find(cle), std::string::npos) << journal.texte();
        return;
    }
    TempHome home;
    const auto enfant = qova::test::relancer_test(
        "SansSecretService.LeCoffreFichiersEstChoisiEnMoinsDUneSeconde",
        {{"QOVA_SANS_BUS", "1"},
         {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home.root() / "aucun-bus").string()}});
    EXPECT_EQ(enfant.status, 0) << enfant.out << enfant.err;
    // A filter that matches nothing, or a skipped test, can also end with status 0; the line with
    // one passed test shows that the child did run.
    EXPECT_NE(enfant.out.find("[  PASSED  ] 1 test"), std::string::npos) << enfant.out;
}
