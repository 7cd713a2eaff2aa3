#include "platform/files/surveillance.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/temp_home.h"

namespace qova::platform {
namespace {

namespace fs = std::filesystem;

// What other processes do in the folder, and whether the watched file has news.
TEST(SurveillanceFichier, OnlyWritesToTheWatchedFileAreNews) {
    test::TempHome home;
    const fs::path dossier = home.root() / "etat";
    fs::create_directories(dossier);
    SurveillanceFichier surveillance(dossier / "commandes");
    ASSERT_TRUE(surveillance.active());
    EXPECT_FALSE(surveillance.vider());

    struct Cas {
        const char* script;
        bool nouvelle;
    } cas[] = {
        {"echo afficher >> commandes", true},
        {"echo x > autre", false},
        {"echo masquer > t && mv t commandes", true},
        {"mv commandes lecture && rm lecture", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(
            test::executer({"sh", "-c", "cd '" + dossier.string() + "' && " + c.script}).status, 0);
        // The process has ended: its news is queued already.
        EXPECT_EQ(surveillance.vider(), c.nouvelle);
        EXPECT_FALSE(surveillance.vider());
    }
    EXPECT_TRUE(surveillance.active());
}

// A database its writers keep open, with its journal beside it: only a watch of every write
// hears the writes before the close, and those to the files named after it.
TEST(SurveillanceFichier, EveryWriteToTheFileOrItsCompanionsIsNewsOnlyWhenAsked) {
    test::TempHome home;
    const fs::path dossier = home.root() / "donnees";
    fs::create_directories(dossier);
    using E = SurveillanceFichier::Ecritures;
    for (const E ecritures : {E::fermeture, E::chacune}) {
        const bool chacune = ecritures == E::chacune;
        SCOPED_TRACE(chacune ? "every write" : "close");
        SurveillanceFichier surveillance(dossier / "base", ecritures);
        std::ofstream base(dossier / "base", std::ios::app);
        surveillance.vider();  // its opening
        for (int ecriture = 0; ecriture < 2; ++ecriture) {
            base << "page" << std::flush;
            EXPECT_EQ(surveillance.vider(), chacune);
        }
        std::ofstream(dossier / "base-wal") << "x";
        EXPECT_EQ(surveillance.vider(), chacune) << "its journal";
        std::ofstream(dossier / "autre") << "x";
        EXPECT_FALSE(surveillance.vider()) << "another file of the folder";
        base.close();
        EXPECT_EQ(surveillance.vider(), !chacune) << "the close";
    }
}

TEST(SurveillanceFichier, AFolderThatGoesAwayEndsTheWatch) {
    test::TempHome home;
    const fs::path dossier = home.root() / "etat";
    fs::create_directories(dossier);
    SurveillanceFichier surveillance(dossier / "commandes");
    fs::remove_all(dossier);
    EXPECT_TRUE(surveillance.vider());
    EXPECT_FALSE(surveillance.active());

    SurveillanceFichier absente(dossier / "commandes");
    EXPECT_FALSE(absente.active());
}

}  // namespace
}  // namespace qova::platform
