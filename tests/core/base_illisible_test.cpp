#include <gtest/gtest.h>

#include <sqlite3.h>

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include "core/storage.h"
#include "support/temp_home.h"
#include "support/usages.h"

namespace qova::core {
namespace {

namespace fs = std::filesystem;

// Opening, or at the latest reading the reminders and their index, must fail with BaseIllisible
// naming the file, and leave every byte as it was.
void illisible_et_intact(const fs::path& chemin, const std::string& cas, Usage usage) {
    const std::string avant = test::lire_fichier(chemin);
    try {
        Storage store(chemin, usage);
        store.lister();
        store.lister({Statut::done});  // through the index on status
        store.exporter();
        ADD_FAILURE() << cas << " : lue sans erreur";
    } catch (const BaseIllisible& e) {
        EXPECT_EQ(e.chemin, chemin) << cas;
        EXPECT_EQ(std::string(e.what()), "base de données illisible : " + chemin.string()) << cas;
        EXPECT_FALSE(e.cause.empty()) << cas;
    }
    EXPECT_TRUE(test::lire_fichier(chemin) == avant) << cas << " : fichier modifié";
}

// A real store of several pages, every change checkpointed into the file.
std::string base_valide(const fs::path& chemin) {
    {
        Storage store(chemin);
        nlohmann::ordered_json rappels = nlohmann::ordered_json::array();
        for (int i = 0; i < 300; ++i)
            rappels.push_back(
                {{"body", "rappel numéro " + std::to_string(i) + std::string(200, '.')}});
        store.importer({{"format", 1}, {"rappels", rappels}});
    }
    return test::lire_fichier(chemin);
}

// Every case holds for the running program's store and for a command's single connection.
class BaseIllisibleTest : public ::testing::TestWithParam<Usage> {
  protected:
    test::TempHome home;
    fs::path chemin = home.data() / "pinlet.sqlite3";
};

TEST_P(BaseIllisibleTest, FichiersQuiNeSontPasUneBase) {
    const struct {
        const char* cas;
        std::string contenu;
    } cas[] = {
        {"texte", "Liste de courses\npain\nlait\n"},
        {"zéros", std::string(8192, '\0')},
        {"un zéro", std::string(1, '\0')},
        {"en-tête seul", std::string("SQLite format 3\0", 16)},
        {"JSON", "{\"format\": 1, \"rappels\": []}"},
    };
    for (const auto& c : cas) {
        test::ecrire_fichier(chemin, c.contenu);
        illisible_et_intact(chemin, c.cas, GetParam());
    }
}

TEST_P(BaseIllisibleTest, BaseTronquee) {
    fs::path modele = home.root() / "modele.sqlite3";
    const std::string entier = base_valide(modele);
    ASSERT_GT(entier.size(), 16384u);
    for (size_t taille : {size_t{10}, size_t{100}, size_t{4096}, size_t{4097}, entier.size() / 2,
                          entier.size() - 4096}) {
        test::ecrire_fichier(chemin, entier.substr(0, taille));
        illisible_et_intact(chemin, "tronquée à " + std::to_string(taille), GetParam());
    }
}

TEST_P(BaseIllisibleTest, PageAbimeeAuMilieu) {
    fs::path modele = home.root() / "modele.sqlite3";
    std::string abimee = base_valide(modele);
    // A page of reminders in the middle of the file: found when the reminders are read.
    const size_t page = abimee.size() / 4096 / 2;
    for (size_t i = page * 4096; i < (page + 1) * 4096; ++i) abimee[i] = '\x5a';
    test::ecrire_fichier(chemin, abimee);
    illisible_et_intact(chemin, "page du milieu écrasée", GetParam());
}

TEST_P(BaseIllisibleTest, BaseDUnAutreProgrammeEnJournalClassique) {
    fs::create_directories(chemin.parent_path());
    {
        SQLite::Database autre(chemin, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        autre.exec("CREATE TABLE reminders (quand TEXT, quoi TEXT)");
        autre.exec("INSERT INTO reminders VALUES ('demain', 'pain')");
    }
    illisible_et_intact(chemin, "table reminders étrangère", GetParam());
}

TEST_P(BaseIllisibleTest, DossierALaPlaceDuFichier) {
    fs::create_directories(chemin);
    EXPECT_THROW(Storage store(chemin, GetParam()), BaseIllisible);
    EXPECT_TRUE(fs::is_directory(chemin));
}

// A lock held past the time-out says the store is busy: the file is sound.
TEST_P(BaseIllisibleTest, VerrouilleeAuDelaDuDelaiEstOccupee) {
    const std::string avant = base_valide(chemin);
    SQLite::Database verrou(chemin, SQLite::OPEN_READWRITE);
    verrou.exec("PRAGMA locking_mode=EXCLUSIVE");
    verrou.exec("BEGIN EXCLUSIVE");
    auto debut = std::chrono::steady_clock::now();
    try {
        Storage store(chemin, GetParam());
        ADD_FAILURE() << "ouverte sans erreur";
    } catch (const ErreurBase& e) {
        EXPECT_EQ(e.code, SQLITE_BUSY);
        EXPECT_NE(std::string(e.what()).find("occupée"), std::string::npos) << e.what();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(4900));
    verrou.exec("ROLLBACK");
    EXPECT_TRUE(test::lire_fichier(chemin) == avant);
}

INSTANTIATE_TEST_SUITE_P(Usages, BaseIllisibleTest, test::USAGES, test::nom_usage);

}  // namespace
}  // namespace qova::core
