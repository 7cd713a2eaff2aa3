// Deleting and replacing files that another program holds open: Windows refuses both while the
// handle lives, and the platform layer retries until it is closed or gives up.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/files/fichiers.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qova::test::DossierTemporaire;

// Closes `h` after `delai`, on a thread of its own.
std::thread fermer_apres(HANDLE h, std::chrono::milliseconds delai) {
    // The handle is copied into the thread, which closes it; the caller must not close it again
    // and must join before the thread object is destroyed.
    return std::thread([h, delai] {
        std::this_thread::sleep_for(delai);
        ::CloseHandle(h);
    });
}

TEST(FichierTenu, SuppressionAbandonneeTantQuIlEstTenuPuisReussieQuandIlEstLibere) {
    DossierTemporaire d;
    const fs::path f = d.chemin() / "tenu.txt";
    qova::test::ecrire(f, "x");
    HANDLE h = qova::test::tenir_ouvert(f);
    // Three tries 10 ms apart end while the handle is still open, so the answer is false and the
    // file stays.
    EXPECT_FALSE(qova::platform::supprimer(f, 3, 10ms));
    EXPECT_TRUE(fs::exists(f));

    auto fil = fermer_apres(h, 300ms);
    // 200 tries at 20 ms allow about 4 s, far more than the 300 ms before the handle closes.
    EXPECT_TRUE(qova::platform::supprimer(f, 200, 20ms));
    fil.join();
    EXPECT_FALSE(fs::exists(f));
}

TEST(FichierTenu, RenommageSurUneCibleTenueReessayeJusquALaLiberation) {
    DossierTemporaire d;
    const fs::path src = d.chemin() / "config.tmp";
    const fs::path dst = d.chemin() / "config.json";
    qova::test::ecrire(src, "nouveau");
    qova::test::ecrire(dst, "ancien");
    HANDLE h = qova::test::tenir_ouvert(dst);
    // Here giving up throws, where supprimer returns false; both files must be intact for the
    // second call below.
    EXPECT_THROW(qova::platform::renommer(src, dst, 3, 10ms), fs::filesystem_error);
    EXPECT_EQ(qova::test::lire(dst), "ancien");

    auto fil = fermer_apres(h, 300ms);
    EXPECT_EQ(qova::platform::renommer(src, dst, 200, 20ms), dst);
    fil.join();
    EXPECT_EQ(qova::test::lire(dst), "nouveau");
    EXPECT_FALSE(fs::exists(src));
}

TEST(FichierTenu, SourceTenueEtSourceAbsente) {
    DossierTemporaire d;
    const fs::path src = d.chemin() / "a.tmp";
    qova::test::ecrire(src, "a");
    HANDLE h = qova::test::tenir_ouvert(src);
    // This time the source is held, and the rename has to wait for its release just as it does for
    // a held target.
    auto fil = fermer_apres(h, 300ms);
    EXPECT_EQ(qova::platform::renommer(src, d.chemin() / "b", 200, 20ms), d.chemin() / "b");
    fil.join();
    // Not a refusal: failed at once, however many attempts were allowed.
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_THROW(qova::platform::renommer(d.chemin() / "absent", d.chemin() / "c", 50, 100ms),
                 fs::filesystem_error);
    // Using up 50 tries at 100 ms would take about 5 s, so finishing within 2 s shows that they
    // were not spent.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 2s);
}

TEST(FichierTemporaire, CreeUnFichierVideNouveauAChaqueAppel) {
    DossierTemporaire d;
    const fs::path a = qova::platform::fichier_temporaire("qova-", ".tmp", d.chemin());
    const fs::path b = qova::platform::fichier_temporaire("qova-", ".tmp", d.chemin());
    EXPECT_NE(a, b);
    // The files already exist and are empty, so each name is taken on disk and not merely
    // proposed.
    for (const auto& f : {a, b}) {
        EXPECT_EQ(f.parent_path(), d.chemin());
        EXPECT_EQ(fs::file_size(f), 0u);
        EXPECT_EQ(f.extension(), ".tmp");
    }
    EXPECT_TRUE(qova::platform::supprimer(a));
}

}  // namespace
