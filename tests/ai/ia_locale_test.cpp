// The local AI runtime against a loopback publisher and a fake server program: installation
// with its digests, progress, cancellation and hostile archives; start, reuse, stop, removal.
#include "ai/ia_locale.h"

#include <csignal>
#include <fstream>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/fabrique.h"
#include "ai/serveur.h"
#include "platform/network/http.h"
#include "platform/network/telechargement.h"
#include "support/attente.h"
#include "support/editeur_ia.h"
#include "support/erreurs.h"
#include "support/process.h"
#include "support/temp_home.h"

namespace qova::ai {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Membre;

struct Appel {
    std::string etape;
    std::uint64_t lu, total;
    bool operator==(const Appel&) const = default;
};

std::vector<std::string> restes(const fs::path& dossier) {
    std::vector<std::string> noms;
    std::error_code e;
    for (const auto& f : fs::directory_iterator(dossier, e)) {
        const std::string nom = f.path().filename().string();
        if (nom.starts_with("voro-ia-") || nom.starts_with("moteur.")) noms.push_back(nom);
    }
    return noms;
}

class IALocaleTest : public ::testing::Test {
  protected:
    IALocale ia(test::EditeurIA& editeur) {
        return IALocale(home.data(), editeur.sources(test::port_ferme()));
    }
    test::TempHome home;
    std::vector<Appel> appels;
    IALocale::Progression noter = [this](const std::string& e, std::uint64_t lu, std::uint64_t t) {
        appels.push_back({e, lu, t});
    };
};

constexpr std::uint64_t MIO = 1024 * 1024;

TEST_F(IALocaleTest, InstallsEngineThenModelReportingEachMebibyteAndFindsTheServerInItsSubfolder) {
    test::EditeurIA editeur;
    IALocale locale(home.data(), editeur.sources(test::port_ferme()));
    EXPECT_FALSE(locale.installee());
    locale.installer(noter);

    ASSERT_TRUE(locale.installee());
    EXPECT_EQ(*locale.executable(), locale.moteur_dir / "build/bin/llama-server");
    EXPECT_EQ(test::mode(*locale.executable()), 0755u);
    EXPECT_EQ(test::lire_fichier(locale.modele), editeur.modele());
    const std::uint64_t m = editeur.modele().size(), a = editeur.moteur().size();
    ASSERT_LT(a, MIO);
    EXPECT_EQ(appels, (std::vector<Appel>{{"moteur", a, a},
                                          {"modèle", MIO, m},
                                          {"modèle", 2 * MIO, m},
                                          {"modèle", 3 * MIO, m},
                                          {"modèle", m, m}}));
    EXPECT_TRUE(restes(locale.dossier).empty());
    // Digests were read from the publisher, with the program's User-Agent.
    for (const auto& r : editeur.serveur().requetes())
        if (r.chemin.find("/download/") == 0) {
            EXPECT_EQ(r.entete("User-Agent"), "qova-memo");
        }
}

// Without a length announced, the size the publisher lists is the total shown.
TEST_F(IALocaleTest,
       WithTheEngineInPlaceOnlyTheModelComesAndWithoutALengthTheListedSizeIsTheTotal) {
    test::EditeurIA editeur;
    editeur.sans_longueur();
    IALocale locale(home.data(), editeur.sources(test::port_ferme()));
    test::ecrire_fichier(locale.moteur_dir / "llama-server", "#!/bin/sh\n");
    locale.installer(noter);
    ASSERT_FALSE(appels.empty());
    for (std::size_t i = 0; i < appels.size(); ++i) {
        EXPECT_EQ(appels[i].etape, "modèle");
        EXPECT_EQ(appels[i].total, editeur.modele().size());
    }
    EXPECT_EQ(appels.back().lu, editeur.modele().size());
    EXPECT_EQ(test::lire_fichier(locale.moteur_dir / "llama-server"), "#!/bin/sh\n");
    for (const auto& r : editeur.serveur().requetes())
        EXPECT_EQ(r.chemin.find("/download/"), std::string::npos);
}

// A failed or stopped installation leaves no temporary file and the engine folder as it was.
TEST_F(IALocaleTest, ADigestMismatchNoDigestOrABadAnswerInstallNothing) {
    struct Cas {
        std::string nom, message;
        std::function<void(SourcesIALocale&)> changer;
    };
    test::EditeurIA editeur;
    const std::vector<Cas> cas = {
        {"mauvaise empreinte", "empreinte inattendue (moteur)",
         [](SourcesIALocale& s) { s.moteur_sha256 = std::string(64, 'a'); }},
        {"empreinte introuvable", "empreinte introuvable (llama-b10792-bin-ubuntu-x64.tar.gz)",
         [&](SourcesIALocale& s) { s.moteur_meta = editeur.serveur().url("/rien"); }},
        {"fichier absent", "téléchargement impossible (HTTP 404)",
         [&](SourcesIALocale& s) {
             s.moteur_url = editeur.serveur().url("/rien/");
             s.moteur_sha256 = std::string(64, 'a');
         }},
        {"serveur fermé", "téléchargement impossible (connexion)",
         [](SourcesIALocale& s) {
             s.moteur_url = "http://127.0.0.1:" + std::to_string(test::port_ferme()) + "/";
             s.moteur_sha256 = std::string(64, 'a');
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        auto sources = editeur.sources(test::port_ferme());
        c.changer(sources);
        IALocale locale(home.data(), sources);
        test::ecrire_fichier(locale.moteur_dir / "ancien", "x");
        EXPECT_EQ(test::message_de<std::runtime_error>([&] { locale.installer(); }), c.message);
        EXPECT_TRUE(restes(locale.dossier).empty());
        EXPECT_EQ(test::lire_fichier(locale.moteur_dir / "ancien"), "x");
        EXPECT_FALSE(fs::exists(locale.modele));
    }
}

TEST_F(IALocaleTest, CancellingDuringTheEngineDownloadStopsAtTheNextBlockAndLeavesNothing) {
    // An engine of three blocks; the publisher holds the line after the first pieces.
    test::EditeurIA editeur(std::string(3 * MIO, 'e'));
    IALocale locale(home.data(), editeur.sources(test::port_ferme()));
    fs::create_directories(locale.dossier);
    test::ecrire_fichier(locale.dossier / "voro-ia-ancien", "reste d'une installation tuée");
    std::atomic<bool> annule = false;
    editeur.limite = 0;
    std::thread bouton([&] {
        ASSERT_TRUE(test::attendre_que([&] { return restes(locale.dossier).size() == 1; }));
        annule = true;
        editeur.limite = UINT64_MAX;
    });
    EXPECT_THROW(locale.installer(noter, [&] { return annule.load(); }), platform::Interruption);
    bouton.join();
    EXPECT_LE(appels.size(), 1u);
    EXPECT_TRUE(restes(locale.dossier).empty());
    EXPECT_FALSE(fs::exists(locale.moteur_dir));
}

TEST_F(IALocaleTest, HostileArchivesAreRefusedAndNothingIsWrittenOutside) {
    const fs::path dehors = home.root() / "dehors";
    const std::string serveur = test::faux_serveur();
    struct Cas {
        std::string nom, message;
        std::vector<Membre> membres;
    };
    const std::vector<Cas> cas = {
        {"remontée", "membre hors du dossier", {{.nom = "../../dehors", .contenu = "x"}}},
        {"nom absolu", "membre hors du dossier", {{.nom = dehors.string(), .contenu = "x"}}},
        {"lien sortant",
         "lien hors du dossier",
         {{.nom = "lien", .type = AE_IFLNK, .lien = "../../.."},
          {.nom = "lien/dehors", .contenu = "x"}}},
        {"lien absolu",
         "lien hors du dossier",
         {{.nom = "lien", .type = AE_IFLNK, .lien = dehors.string()}}},
        {"lien sortant par un autre lien",
         "lien hors du dossier",
         {{.nom = "ici", .type = AE_IFLNK, .lien = "."},
          {.nom = "haut", .type = AE_IFLNK, .lien = "ici/.."}}},
        {"lien nommé avec une barre finale",
         "lien hors du dossier",
         {{.nom = "haut/", .type = AE_IFLNK, .lien = ".."}}},
        {"fichier nommé comme le dossier",
         "membre hors du dossier",
         {{.nom = ".", .contenu = "x"}}},
        {"périphérique", "membre spécial", {{.nom = "null", .type = AE_IFCHR}}},
        {"10 Go creux",
         "archive trop grande",
         {{.nom = "gros", .contenu = "x", .taille_dite = 10ll << 30}}},
        {"sans serveur",
         "llama-server absent de l'archive",
         {{.nom = "bin/llama-cli", .contenu = serveur}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<Membre> tous{{.nom = "bin/llama-server", .contenu = serveur}};
        if (c.nom == "sans serveur") tous.clear();
        tous.insert(tous.end(), c.membres.begin(), c.membres.end());
        test::EditeurIA editeur(test::archive_tar_gz(tous));
        IALocale locale(home.data(), editeur.sources(test::port_ferme()));
        EXPECT_THAT(test::message_de<std::runtime_error>([&] { locale.installer(); }),
                    ::testing::StartsWith(c.message));
        EXPECT_FALSE(fs::exists(dehors));
        EXPECT_FALSE(fs::exists(locale.moteur_dir));
        EXPECT_TRUE(restes(locale.dossier).empty());
    }
}

TEST_F(IALocaleTest, SetUidBitsAreCleared) {
    test::EditeurIA editeur(test::archive_tar_gz(
        {{.nom = "llama-server", .contenu = test::faux_serveur(), .mode = 06755}}));
    IALocale locale(home.data(), editeur.sources(test::port_ferme()));
    locale.installer();
    EXPECT_EQ(test::mode(*locale.executable()), 0755u);
}

TEST(IALocaleFils, OneThreadLessThanTheProcessorsWithinTwoAndFour) {
    for (const auto& [processeurs, fils] :
         std::vector<std::pair<unsigned, int>>{{0, 3}, {1, 2}, {2, 2}, {4, 3}, {5, 4}, {16, 4}})
        EXPECT_EQ(IALocale::fils_serveur(processeurs), fils) << processeurs;
}

TEST(IALocaleConstantes, PublishedSourcesAndAddress) {
    IALocale locale("/nulle/part");
    EXPECT_EQ(locale.url(), IALocale::URL);
    EXPECT_EQ(locale.dossier, fs::path("/nulle/part/ia-locale"));
    EXPECT_EQ(locale.modele, fs::path("/nulle/part/ia-locale/qwen2.5-1.5b-instruct-q4_k_m.gguf"));
    EXPECT_FALSE(locale.installee());
    EXPECT_EQ(std::string(MOTEUR_URL) + moteur_de("linux")->fichier,
              "https://github.com/ggml-org/llama.cpp/releases/download/b10792/"
              "llama-b10792-bin-ubuntu-x64.tar.gz");
}

// A runtime installed from the publisher, its server's starts traced to a file.
class ServeurLocalIA : public IALocaleTest {
  protected:
    void SetUp() override {
        setenv("QOVA_FAUX_SERVEUR_TRACE", trace.c_str(), 1);
        locale.installer();
    }
    void TearDown() override { unsetenv("QOVA_FAUX_SERVEUR_TRACE"); }
    std::vector<nlohmann::json> demarrages() {
        std::vector<nlohmann::json> lignes;
        std::ifstream entree(trace);
        for (std::string l; std::getline(entree, l);) lignes.push_back(nlohmann::json::parse(l));
        return lignes;
    }
    test::EditeurIA editeur;
    int port = test::port_ferme();
    fs::path trace = home.root() / "demarrages.jsonl";
    IALocale locale{home.data(), editeur.sources(port)};
};

TEST_F(ServeurLocalIA, StartsWithItsCommandLineWaitsForTheModelIsReusedAndStops) {
    EXPECT_FALSE(locale.en_marche());
    EXPECT_FALSE(locale.port_occupe());
    ASSERT_TRUE(locale.demarrer());
    EXPECT_TRUE(locale.en_marche());
    EXPECT_TRUE(locale.port_occupe());
    const auto lignes = demarrages();
    ASSERT_EQ(lignes.size(), 1u);
    const std::vector<std::string> attendu = {
        locale.executable()->string(),
        "-m",
        locale.modele.string(),
        "--host",
        "127.0.0.1",
        "--port",
        std::to_string(port),
        "-t",
        std::to_string(IALocale::fils_serveur(std::thread::hardware_concurrency())),
        "-c",
        "2048",
        "--log-disable"};
    EXPECT_EQ(lignes[0].get<std::vector<std::string>>(), attendu);

    // Another object (another instance) finds it answering and starts nothing, nor stops it.
    {
        IALocale autre(home.data(), editeur.sources(port));
        EXPECT_TRUE(autre.demarrer());
        autre.arreter();
    }
    EXPECT_TRUE(locale.en_marche());
    EXPECT_TRUE(locale.demarrer());
    EXPECT_EQ(demarrages().size(), 1u);

    locale.arreter();
    EXPECT_FALSE(locale.port_occupe());
    EXPECT_FALSE(locale.en_marche());
}

TEST_F(ServeurLocalIA, QuickStartsFromTwoThreadsStartOneServer) {
    std::atomic<int> prets = 0;
    std::thread a([&] { prets += locale.demarrer(); });
    std::thread b([&] { prets += locale.demarrer(); });
    a.join();
    b.join();
    EXPECT_EQ(prets, 2);
    EXPECT_EQ(demarrages().size(), 1u);
}

TEST_F(ServeurLocalIA, APortHeldByAnotherProgramIsWaitedForThenGivesFalse) {
    test::ServeurLocal intrus;
    intrus.route("GET", "/health", [](const auto&, auto& r) { r.status = 404; });
    intrus.demarrer();
    IALocale sur_intrus(home.data(), editeur.sources(intrus.port()));
    EXPECT_TRUE(sur_intrus.port_occupe());
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_FALSE(sur_intrus.demarrer(1.5));
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 1500ms);
    EXPECT_TRUE(demarrages().empty());

    // Quitting does not wait out such a start: a stop ends it.
    auto attente = std::async(std::launch::async, [&] { return sur_intrus.demarrer(120); });
    std::this_thread::sleep_for(300ms);
    sur_intrus.arreter();
    ASSERT_EQ(attente.wait_for(30s), std::future_status::ready) << "the start still waits";
    EXPECT_FALSE(attente.get());
}

TEST_F(ServeurLocalIA, AServerOfAnotherUserIsNotTrusted) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as nobody";
    // The same server program, started as nobody on our port.
    test::Enfant autre(
        {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "/usr/bin/python3",
         test::faux_serveur_chemin().string(), "-m", "x", "--port", std::to_string(port)},
        {{"QOVA_FAUX_SERVEUR_TRACE", ""}});
    // Once its model is loaded it answers "ok", yet it is not ours.
    const platform::RequeteHttp sante{.url =
                                          "http://127.0.0.1:" + std::to_string(port) + "/health"};
    ASSERT_TRUE(test::attendre_que([&] {
        try {
            return platform::envoyer(sante).statut == 200;
        } catch (const platform::ErreurHttp&) {
            return false;
        }
    }));
    EXPECT_FALSE(locale.en_marche());
    EXPECT_FALSE(locale.demarrer(1.0));
    EXPECT_TRUE(demarrages().empty());
}

// The provider "local" at the runtime's own address sends nothing to another user's server.
TEST(FournisseurLocal, SentencesGoToTheRuntimePortOnlyWhenItsListenerIsOurs) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as nobody";
    IALocale publiee("/nulle/part");
    if (publiee.port_occupe()) GTEST_SKIP() << "port " << PORT << " already in use";
    const auto ia = creer_fournisseur(
        core::Reglages::IA::lire({{"provider", "local"}, {"base_url", IALocale::URL}}),
        [](const std::string&) { return std::nullopt; });
    const platform::RequeteHttp sante{.url = "http://127.0.0.1:18989/health"};
    for (const bool le_notre : {false, true}) {
        SCOPED_TRACE(le_notre ? "le nôtre" : "nobody");
        std::vector<std::string> argv{
            "/usr/bin/python3",  test::faux_serveur_chemin().string(), "-m", "x", "--port",
            std::to_string(PORT)};
        if (!le_notre)
            argv.insert(argv.begin(),
                        {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        test::Enfant serveur(argv, {{"QOVA_FAUX_SERVEUR_TRACE", ""}});
        ASSERT_TRUE(test::attendre_que([&] {
            try {
                return platform::envoyer(sante).statut == 200;
            } catch (const platform::ErreurHttp&) {
                return false;
            }
        }));
        if (le_notre)
            EXPECT_EQ(ia->analyser_rappel("appeler Jean lundi")->body, "Appeler Jean");
        else
            EXPECT_THROW(ia->analyser_rappel("appeler Jean lundi"), IAInjoignable);
        serveur.arreter(SIGTERM, 5s);
        ASSERT_TRUE(test::attendre_que([&] { return !publiee.port_occupe(); }));
    }
}

TEST_F(ServeurLocalIA, RemovalStopsTheServerAndDeletesEverything) {
    ASSERT_TRUE(locale.demarrer());
    locale.supprimer();
    EXPECT_FALSE(locale.port_occupe());
    EXPECT_FALSE(fs::exists(locale.dossier));
    EXPECT_FALSE(locale.installee());
    EXPECT_FALSE(locale.demarrer());
}

}  // namespace
}  // namespace qova::ai
