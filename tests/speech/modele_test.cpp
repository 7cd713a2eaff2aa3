#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "ai/serveur.h"
#include "speech/erreurs.h"
#include "speech/modele.h"
#include "support/archives_essai.h"
#include "support/attente.h"
#include "support/capture_journal.h"
#include "support/process.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace qova::speech;
using namespace qova::test;

namespace {

const std::string NOM = MODELE_NOM;
using Progres = std::pair<std::uint64_t, std::uint64_t>;

// Bytes that do not compress, so that the archive comes in several blocks.
std::string bruit(std::size_t n) {
    std::string octets(n, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : octets) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return octets;
}

const std::string MODELE_BON =
    archive_zip({{.nom = NOM + "/", .type = AE_IFDIR, .mode = 0755},
                 {.nom = NOM + "/am/final.mdl", .contenu = bruit(3000000)},
                 {.nom = NOM + "/README", .contenu = "modèle de test"}});
const std::string SHA_BON = sha256_hex(MODELE_BON);

// The site serving archives, and what the models folder holds afterwards.
class Telechargement : public ::testing::Test {
  protected:
    void SetUp() override {
        serveur.route("GET", "/vosk/models/bon.zip",
                      [](const auto&, auto& r) { r.set_content(MODELE_BON, "application/zip"); });
        serveur.route("GET", "/vosk/models/hostile.zip",
                      [this](const auto&, auto& r) { r.set_content(hostile, "application/zip"); });
        serveur.route("GET", "/vosk/models/sans-longueur.zip", [](const auto&, auto& r) {
            r.set_chunked_content_provider(
                "application/zip", [](std::size_t, httplib::DataSink& s) {
                    for (std::size_t i = 0; i < MODELE_BON.size(); i += 100000)
                        s.write(MODELE_BON.data() + i,
                                std::min<std::size_t>(100000, MODELE_BON.size() - i));
                    s.done();
                    return true;
                });
        });
        serveur.route("GET", "/vosk/models/coupe.zip", [](const auto&, auto& r) {
            r.set_content_provider(MODELE_BON.size(), "application/zip",
                                   [](std::size_t debut, std::size_t, httplib::DataSink& s) {
                                       if (debut > 0) return false;  // the connection drops
                                       s.write(MODELE_BON.data(), 1000);
                                       return true;
                                   });
        });
        serveur.route("GET", "/vosk/models/retenu.zip", [this](const auto&, auto& r) {
            std::unique_lock garde(verrou);
            arrivee = true;
            change.notify_all();
            change.wait(garde, [&] { return libere; });
            r.set_content(MODELE_BON, "application/zip");
        });
        serveur.demarrer();
    }
    void TearDown() override {
        liberer();
        serveur.arreter();
    }
    void liberer() {
        std::lock_guard garde(verrou);
        libere = true;
        change.notify_all();
    }

    std::string url(const std::string& nom) { return serveur.url("/vosk/models/" + nom); }
    fs::path modeles() const { return data / "modeles"; }
    // Whatever a download may leave: the archive, the extraction folder, stray members.
    std::vector<std::string> restes() const {
        std::vector<std::string> noms;
        std::error_code e;
        for (const auto& f : fs::recursive_directory_iterator(data, e))
            if (!f.path().string().starts_with((modeles() / NOM).string()))  // and its digest
                if (!f.is_directory() || f.path() != modeles())
                    noms.push_back(f.path().lexically_relative(data).string());
        return noms;
    }

    TempHome maison;  // each test its own folders
    const fs::path data = maison.data();
    ServeurLocal serveur;
    std::string hostile;
    std::mutex verrou;
    std::condition_variable change;
    bool arrivee = false, libere = false;
};

}  // namespace

// A good archive with its digest installs the model, replacing a half-installed folder; the
// progress counts up to the announced size, and nothing but the model remains.
TEST_F(Telechargement, InstalleLeModele) {
    fs::create_directories(modeles() / NOM);
    ecrire_fichier(modeles() / NOM / "reste-d-un-echec", "x");
    std::vector<Progres> progres;
    const fs::path chemin = telecharger_modele(
        data, [&](std::uint64_t lu, std::uint64_t total) { progres.emplace_back(lu, total); },
        url("bon.zip"), sha256_hex(MODELE_BON));
    EXPECT_EQ(chemin, chemin_modele(data));
    EXPECT_TRUE(modele_present(data));
    EXPECT_EQ(lire_fichier(chemin / "README"), "modèle de test");
    EXPECT_EQ(fs::file_size(chemin / "am" / "final.mdl"), 3000000u);
    EXPECT_FALSE(fs::exists(chemin / "reste-d-un-echec"));
    EXPECT_EQ(restes(), std::vector<std::string>{});
    EXPECT_EQ(empreinte_modele(data), SHA_BON);
    ASSERT_FALSE(progres.empty());
    EXPECT_EQ(progres.back(), Progres(MODELE_BON.size(), MODELE_BON.size()));
    ASSERT_FALSE(serveur.requetes().empty());
    EXPECT_EQ(serveur.requetes().back().entete("User-Agent"), "qova-voro/0.3");
    supprimer_modele(data);
    EXPECT_FALSE(modele_present(data));
    EXPECT_EQ(empreinte_modele(data), "");

    // Without a length the total reads 0 while the count grows.
    progres.clear();
    telecharger_modele(
        data, [&](std::uint64_t lu, std::uint64_t total) { progres.emplace_back(lu, total); },
        url("sans-longueur.zip"), SHA_BON);
    EXPECT_TRUE(modele_present(data));
    ASSERT_FALSE(progres.empty());
    EXPECT_EQ(progres.back(), Progres(MODELE_BON.size(), 0));
}

// How a download ended: the message key, or the failure's kind and text.
std::string issue(const std::function<void()>& f) {
    try {
        f();
    } catch (const TelechargementAnnule& e) {
        return "annulé:" + e.message().cle;
    } catch (const ErreurModele& e) {
        return e.message().cle;
    } catch (const std::runtime_error& e) {
        return std::string("autre:") + e.what();
    } catch (const std::logic_error& e) {
        return std::string("refus:") + e.what();
    }
    return "(aucune erreur)";
}

// Nothing is installed, and nothing is left, from a wrong digest, a cut connection, a missing
// file or a cancelled download. A malformed pinned digest, or none with a plain HTTP address,
// is refused before any request and never called a damaged file.
TEST_F(Telechargement, EchecsSansRienLaisser) {
    const auto cle = issue;
    for (const auto& [attendue, refus] :
         {std::pair{std::string(), "refus:adresse non chiffrée sans empreinte"},
          {std::string(64, 'A'), "refus:empreinte épinglée malformée"},
          {SHA_BON + "0", "refus:empreinte épinglée malformée"}})
        EXPECT_EQ(cle([&] { telecharger_modele(data, {}, url("bon.zip"), attendue); }), refus)
            << attendue;
    EXPECT_TRUE(serveur.requetes().empty());
    EXPECT_EQ(cle([&] { telecharger_modele(data, {}, url("bon.zip"), std::string(64, '0')); }),
              "modele.err.empreinte");
    EXPECT_EQ(cle([&] { telecharger_modele(data, {}, url("coupe.zip"), SHA_BON); }),
              "autre:téléchargement impossible (reseau)");
    EXPECT_EQ(cle([&] { telecharger_modele(data, {}, url("absent.zip"), SHA_BON); }),
              "autre:téléchargement impossible (HTTP 404)");
    int blocs = 0;
    EXPECT_EQ(cle([&] {
                  telecharger_modele(
                      data, [&](std::uint64_t, std::uint64_t) { ++blocs; }, url("bon.zip"), SHA_BON,
                      [&] { return blocs > 0; });
              }),
              "annulé:modele.err.annule");
    EXPECT_EQ(blocs, 1);
    EXPECT_FALSE(modele_present(data));
    EXPECT_EQ(restes(), std::vector<std::string>{});
}

// Archives holding anything but the model folder's plain files and folders are refused, and
// nothing of theirs stays.
TEST_F(Telechargement, RefuseLesArchivesHostiles) {
    const std::vector<std::pair<std::string, std::vector<Membre>>> cas = {
        {"fichier hors du dossier", {{NOM + "/README", "x"}, {"autre.txt", "x"}}},
        {"remontée", {{NOM + "/README", "x"}, {NOM + "/../../evade", "x"}}},
        {"nom absolu", {{"/" + NOM + "/README", "x"}}},
        {"barre inverse", {{NOM + "/a\\..\\..\\evade", "x"}}},
        {"lien",
         {{NOM + "/README", "x"}, {.nom = NOM + "/lien", .type = AE_IFLNK, .lien = "/etc/passwd"}}},
        {"autre dossier", {{"vosk-model-small-fr-0.22-faux/README", "x"}}},
        {"vide", {}},
    };
    for (const auto& [nom, membres] : cas) {
        SCOPED_TRACE(nom);
        hostile = archive_zip(membres);
        try {
            telecharger_modele(data, {}, url("hostile.zip"), sha256_hex(hostile));
            ADD_FAILURE() << "archive acceptée";
        } catch (const ErreurModele& e) {
            EXPECT_EQ(e.message().cle, "modele.err.archive");
        }
        EXPECT_FALSE(modele_present(data));
        EXPECT_EQ(restes(), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(fs::path(std::getenv("HOME")) / "evade"));
    }
}

// Two downloads never run at once: the second is refused while the first waits on the site.
TEST_F(Telechargement, UnSeulALaFois) {
    auto premier = std::async(std::launch::async, [&] {
        return telecharger_modele(data, {}, url("retenu.zip"), SHA_BON);
    });
    {
        std::unique_lock garde(verrou);
        ASSERT_TRUE(change.wait_for(garde, std::chrono::seconds(20), [&] { return arrivee; }));
    }
    EXPECT_TRUE(modele_en_telechargement());
    try {
        telecharger_modele(data, {}, url("bon.zip"), SHA_BON);
        ADD_FAILURE() << "second téléchargement accepté";
    } catch (const ErreurModele& e) {
        EXPECT_EQ(e.message().cle, "modele.err.en_cours");
    }
    liberer();
    EXPECT_EQ(premier.get(), chemin_modele(data));
    EXPECT_FALSE(modele_en_telechargement());
}

// A download killed midway leaves its partial archive; the next start removes it, and only
// what downloads leave: the installed model and its digest stay.
TEST_F(Telechargement, UnArchivePartielleNeSurvitPasAUnArret) {
    if (const char* cible = std::getenv("QOVA_ESSAI_TELECHARGEMENT")) {
        telecharger_modele(cible, {}, std::getenv("QOVA_ESSAI_URL"), SHA_BON);
        return;
    }
    fs::create_directories(modeles() / NOM);
    ecrire_fichier(modeles() / (NOM + ".sha256"), SHA_BON + "\n");
    serveur.route("GET", "/vosk/models/moitie.zip", [this](const auto&, auto& r) {
        r.set_content_provider(MODELE_BON.size(), "application/zip",
                               [this](std::size_t debut, std::size_t, httplib::DataSink& s) {
                                   if (debut > 0) {  // half sent: hold until the test ends
                                       std::unique_lock garde(verrou);
                                       arrivee = true;
                                       change.notify_all();
                                       change.wait(garde, [&] { return libere; });
                                       return false;
                                   }
                                   s.write(MODELE_BON.data(), MODELE_BON.size() / 2);
                                   return true;
                               });
    });
    const auto test = ::testing::UnitTest::GetInstance()->current_test_info();
    Enfant enfant(
        {fs::read_symlink("/proc/self/exe").string(),
         std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
        {{"QOVA_ESSAI_TELECHARGEMENT", data.string()}, {"QOVA_ESSAI_URL", url("moitie.zip")}});
    {
        std::unique_lock garde(verrou);
        ASSERT_TRUE(change.wait_for(garde, std::chrono::seconds(30), [&] { return arrivee; }));
    }
    ASSERT_TRUE(attendre_que([&] { return restes().size() == 1; })) << restes().size();
    enfant.arreter(SIGKILL, std::chrono::seconds(5));
    ASSERT_EQ(restes().size(), 1u) << "the kill left nothing to clean";
    EXPECT_TRUE(restes()[0].starts_with("modeles/voro-vosk-")) << restes()[0];

    fs::create_directories(modeles() / ".voro-extraction-x" / NOM);
    nettoyer_telechargements(data);
    EXPECT_EQ(restes(), std::vector<std::string>{});
    EXPECT_TRUE(modele_present(data));
    EXPECT_EQ(empreinte_modele(data), SHA_BON);
}

namespace {

// The publisher's site over HTTPS, as the model really comes when no digest is pinned, and
// another site the first may redirect to.
class SansEmpreinte : public ::testing::Test {
  protected:
    void SetUp() override {
        for (ServeurLocal* s : {&site, &ailleurs}) {
            s->route("GET", "/bon.zip",
                     [](const auto&, auto& r) { r.set_content(MODELE_BON, "application/zip"); });
            s->route("GET", "/hostile.zip", [](const auto&, auto& r) {
                r.set_content(archive_zip({{NOM + "/README", "x"}, {"autre.txt", "x"}}),
                              "application/zip");
            });
        }
        site.route("GET", "/ici.zip", [](const auto&, auto& r) { r.set_redirect("/bon.zip"); });
        site.route("GET", "/ailleurs.zip",
                   [this](const auto&, auto& r) { r.set_redirect(ailleurs.url("/bon.zip")); });
        site.demarrer();
        ailleurs.demarrer();
    }

    std::string telecharger(const std::string& chemin, const std::string& ca) {
        return issue([&] { telecharger_modele(maison.data(), {}, site.url(chemin), "", {}, ca); });
    }

    TempHome maison;
    const std::pair<std::string, std::string> certificat = certificat_local(maison.root());
    ServeurLocal site{certificat.first, certificat.second};
    ServeurLocal ailleurs{certificat.first, certificat.second};
};

}  // namespace

// Without a pinned digest the model installs from its site, even through a redirect on that
// site, with the digest received logged and kept beside it; an untrusted certificate, a
// redirect to another site or a foreign archive installs nothing, and none is called damaged.
TEST_F(SansEmpreinte, InstalleDepuisLeSiteSeulEtGardeLEmpreinte) {
    std::optional<CaptureJournal> journal(std::in_place);
    const std::string ca = certificat.first;
    EXPECT_EQ(telecharger("/bon.zip", ""), "autre:téléchargement impossible (tls)");
    EXPECT_EQ(telecharger("/ailleurs.zip", ca), "autre:téléchargement impossible (redirection)");
    EXPECT_EQ(telecharger("/hostile.zip", ca), "modele.err.archive");
    EXPECT_FALSE(modele_present(maison.data()));
    EXPECT_EQ(empreinte_modele(maison.data()), "");

    EXPECT_EQ(telecharger("/ici.zip", ca), "(aucune erreur)");
    const std::string lignes = journal->texte();
    journal.reset();
    EXPECT_TRUE(modele_present(maison.data()));
    EXPECT_EQ(empreinte_modele(maison.data()), SHA_BON);
    EXPECT_NE(lignes.find(SHA_BON), std::string::npos) << lignes;
    const fs::path modeles = maison.data() / "modeles";
    std::vector<std::string> contenu;
    for (const auto& f : fs::directory_iterator(modeles)) contenu.push_back(f.path().filename());
    std::sort(contenu.begin(), contenu.end());
    EXPECT_EQ(contenu, (std::vector<std::string>{NOM, NOM + ".sha256"}));
}
