/*
 * Checks the helpers that create a private temporary file, delete a file and rename one. Deleting
 * and renaming try again after a pause when permission is refused, up to a given number of tries,
 * and give up at once on other failures. A deletion reports by its return value, a rename by an
 * exception, and a failed run of retries leaves a single log line. Refusals are produced by taking
 * write access away from the parent folder, and elapsed time shows whether pauses took place.
 */
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/files/fichiers.h"
#include "platform/outils.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qova::platform::fichier_temporaire;
using qova::platform::renommer;
using qova::platform::supprimer;
using qova::test::CaptureJournal;
using qova::test::lire_fichier;
using qova::test::TempHome;

namespace {

// Each log entry ends with a newline, so this gives the number of entries.
int lignes(const std::string& texte) {
    return static_cast<int>(std::count(texte.begin(), texte.end(), '\n'));
}

// A folder whose entries cannot be removed or renamed while it is locked (mode 555).
class Verrou {
  public:
    explicit Verrou(fs::path dossier) : dossier_(std::move(dossier)) {
        // Removing or renaming an entry needs write access to its folder, not to the file itself.
        // Read and search access remain, so fs::exists still works while the folder is locked.
        fs::permissions(dossier_, fs::perms(0555));
    }
    // Access is given back even when a test leaves early. In the tests the lock is declared after
    // the TempHome and so is destroyed before it, leaving the folder writable again when the home
    // goes.
    ~Verrou() { ouvrir(); }
    void ouvrir() { fs::permissions(dossier_, fs::perms(0755)); }

  private:
    fs::path dossier_;
};

}  // namespace

TEST(FichierTemporaire, CreeUnFichierVidePriveEtFerme) {
    TempHome home;
    std::set<fs::path> vus;
    for (int i = 0; i < 20; ++i) {
        const fs::path chemin = fichier_temporaire("voro-vosk-", ".zip", home.root());
        EXPECT_EQ(chemin.parent_path(), home.root());
        const std::string nom = chemin.filename().string();
        EXPECT_TRUE(nom.starts_with("voro-vosk-") && nom.ends_with(".zip")) << nom;
        // Longer than prefix and suffix together, so there is a distinguishing part between them.
        EXPECT_GT(nom.size(), std::string("voro-vosk-.zip").size());
        EXPECT_TRUE(fs::is_regular_file(chemin));
        EXPECT_EQ(fs::file_size(chemin), 0u);
        struct stat infos {};
        ASSERT_EQ(::stat(chemin.c_str(), &infos), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(infos.st_mode & 0777, 0600u);
        EXPECT_TRUE(vus.insert(chemin).second) << "name given twice: " << chemin;
    }
    // No descriptor stays open on any of them.
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        // An entry that cannot be read gives an empty path, whose parent differs from the home, so
        // it does not disturb the check.
        std::error_code ignore;
        EXPECT_NE(fs::read_symlink(fd.path(), ignore).parent_path(), home.root());
    }
}

TEST(FichierTemporaire, DossierSystemeParDefautEtDossierAbsentEnErreur) {
    const fs::path chemin = fichier_temporaire("voro-dictee-", ".wav");
    EXPECT_EQ(chemin.parent_path(), fs::temp_directory_path());
    EXPECT_TRUE(fs::exists(chemin));
    // This file is in the system's temporary folder, outside any TempHome, so the test removes it
    // itself.
    fs::remove(chemin);
    TempHome home;
    EXPECT_THROW(fichier_temporaire("voro-ia-", "", home.root() / "absent"), fs::filesystem_error);
}

TEST(Supprimer, FichierPresentOuAbsentDonneVraiSansJournal) {
    TempHome home;
    CaptureJournal journal;
    const fs::path fichier = home.root() / "a.wav";
    qova::test::ecrire_fichier(fichier, "x");
    EXPECT_TRUE(supprimer(fichier));
    EXPECT_FALSE(fs::exists(fichier));
    // The file is already gone, and this still counts as success: the result tells whether the
    // path is free, not whether this call removed something.
    EXPECT_TRUE(supprimer(fichier));
    EXPECT_EQ(journal.texte(), "");
}

TEST(Supprimer, FichierToujoursRefuseAbandonneApresTousLesEssais) {
    TempHome home;
    CaptureJournal journal;
    const fs::path fichier = home.root() / "bloque" / "modele.zip";
    qova::test::ecrire_fichier(fichier, "x");
    Verrou verrou(fichier.parent_path());
    // Starts as the opposite of the expected result, so the check fails if the call never assigns
    // it.
    bool resultat = true;
    const auto debut = std::chrono::steady_clock::now();
    qova::test::sans_passe_droit([&] { resultat = supprimer(fichier, 10, 20ms); });
    EXPECT_FALSE(resultat);
    // Ten tries have a pause between them but none after the last: 9 × 20 ms, at least 180 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 9 * 20ms) << "nine pauses";
    EXPECT_TRUE(fs::exists(fichier));
    EXPECT_EQ(lignes(journal.texte()), 1) << journal.texte();
    EXPECT_NE(journal.texte().find("warning pinlet.fichiers: suppression de modele.zip : abandon "
                                   "après 10 essais ("),
              std::string::npos)
        << journal.texte();
}

TEST(Supprimer, FichierLibereEnCoursDeRoutePasseAuxEssaisSuivants) {
    TempHome home;
    CaptureJournal journal;
    const fs::path fichier = home.root() / "bloque" / "voro-dictee-1.wav";
    qova::test::ecrire_fichier(fichier, "x");
    Verrou verrou(fichier.parent_path());
    std::thread liberation([&] {
        std::this_thread::sleep_for(250ms);
        verrou.ouvrir();
    });
    // Enough tries to outlast the release however late a loaded machine lets it come.
    bool resultat = false;
    // With the release at about 250 ms and pauses of 100 ms, the tries near 0, 100 and 200 ms are
    // refused and the one near 300 ms succeeds. The 199 possible pauses allow almost 20 s.
    qova::test::sans_passe_droit([&] { resultat = supprimer(fichier, 200, 100ms); });
    // The thread holds a reference to verrou, so it must have ended before the lock goes out of
    // scope.
    liberation.join();
    EXPECT_TRUE(resultat);
    EXPECT_FALSE(fs::exists(fichier));
    // Refusals overcome by a later try leave no trace in the log.
    EXPECT_EQ(journal.texte(), "");
}

TEST(Supprimer, AutreEchecAbandonneAussitotEtZeroEssaiNeTentePasRien) {
    TempHome home;
    CaptureJournal journal;
    const fs::path dossier = home.root() / "plein";
    // A folder with something in it cannot be removed as a single entry, and waiting would not
    // help. This gives a failure other than a refused permission.
    qova::test::ecrire_fichier(dossier / "dedans", "x");
    const auto debut = std::chrono::steady_clock::now();
    // The pause is a full second, so even one retry would break the time limit checked next.
    EXPECT_FALSE(supprimer(dossier, 10, 1s));
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 1s) << "no retry";
    EXPECT_EQ(journal.texte().rfind("warning pinlet.fichiers: suppression de plein : ", 0), 0u)
        << journal.texte();
    EXPECT_EQ(lignes(journal.texte()), 1);

    const fs::path fichier = home.root() / "f";
    qova::test::ecrire_fichier(fichier, "x");
    // With zero tries nothing is attempted: the result is false although the file could have been
    // deleted.
    EXPECT_FALSE(supprimer(fichier, 0));
    EXPECT_TRUE(fs::exists(fichier));
}

TEST(Renommer, RemplaceLaCibleExistante) {
    TempHome home;
    const fs::path src = home.root() / "voro-ia-x";
    const fs::path dst = home.root() / "modele.gguf";
    qova::test::ecrire_fichier(src, "nouveau");
    qova::test::ecrire_fichier(dst, "ancien");
    // The destination is returned, and a file already there is replaced without an error.
    EXPECT_EQ(renommer(src, dst), dst);
    EXPECT_EQ(lire_fichier(dst), "nouveau");
    EXPECT_FALSE(fs::exists(src));
}

TEST(Renommer, SourceAbsenteEchoueAussitotSansJournal) {
    TempHome home;
    CaptureJournal journal;
    const auto debut = std::chrono::steady_clock::now();
    // A missing source is not worth waiting for: the exception comes before any one-second pause,
    // and nothing is logged.
    EXPECT_THROW(renommer(home.root() / "absent", home.root() / "b", 10, 1s), fs::filesystem_error);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 1s);
    EXPECT_EQ(journal.texte(), "");
}

TEST(Renommer, RefusPersistantLeveLaDerniereErreurApresLeJournal) {
    TempHome home;
    CaptureJournal journal;
    const fs::path src = home.root() / "bloque" / "voro-vosk-a.zip";
    qova::test::ecrire_fichier(src, "x");
    // Only the source folder is locked. That is enough to refuse the rename, which has to remove
    // the entry from it.
    Verrou verrou(src.parent_path());
    std::error_code code;
    qova::test::sans_passe_droit([&] {
        try {
            renommer(src, home.root() / "modele.zip", 3, 10ms);
        } catch (const fs::filesystem_error& e) {
            // The code is kept outside the lambda because the exception ends with the handler. If
            // nothing were thrown it would stay empty and the comparison below would fail.
            code = e.code();
        }
    });
    EXPECT_EQ(code, std::errc::permission_denied);
    EXPECT_TRUE(fs::exists(src));
    EXPECT_EQ(journal.texte().rfind("warning pinlet.fichiers: renommage de voro-vosk-a.zip : "
                                    "abandon après 3 essais (",
                                    0),
              0u)
        << journal.texte();
    EXPECT_EQ(lignes(journal.texte()), 1);
}
