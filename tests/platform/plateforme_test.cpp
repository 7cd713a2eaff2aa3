/*
 * Checks what the Linux platform does to a user's folders and session files, working in a
 * throwaway home and reading the disk back afterwards. That home is built before the paths derived
 * from it, since the answers depend on its environment. Where a read-only folder provokes the
 * refusal, the call runs through sans_passe_droit, because root would otherwise pass. The launch
 * command test starts a copy of this very program, so its body serves both parent and child.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/outils.h"
#include "platform/secrets/secrets.h"
#include "platform/system/base.h"
#include "platform/system/linux.h"
#include "platform/system/windows.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using qova::platform::PlateformeLinux;
using qova::test::lire_fichier;
using qova::test::mode;
using qova::test::TempHome;

namespace {

void ecrire(const fs::path& chemin, const std::string& contenu) {
    qova::test::ecrire_fichier(chemin, contenu);
}

}  // namespace

TEST(Dossiers, SuiventLesVariablesXdg) {
    TempHome home;
    PlateformeLinux p;
    EXPECT_EQ(p.config_dir(), home.config() / "qova-memo");
    EXPECT_EQ(p.data_dir(), home.data() / "qova-memo");
    EXPECT_EQ(p.state_dir(), home.state() / "qova-memo");
    EXPECT_EQ(p.log_dir(), home.state() / "qova-memo" / "logs");
    EXPECT_EQ(p.dossier_autostart(), home.config() / "autostart");
}

TEST(Dossiers, VariableVideOuAbsenteDonneLesDefautsDuDossierPersonnel) {
    TempHome home;
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("XDG_DATA_HOME", "", 1);
    ::unsetenv("XDG_STATE_HOME");
    PlateformeLinux p;
    EXPECT_EQ(p.config_dir(), home.root() / ".config" / "qova-memo");
    EXPECT_EQ(p.data_dir(), home.root() / ".local" / "share" / "qova-memo");
    EXPECT_EQ(p.state_dir(), home.root() / ".local" / "state" / "qova-memo");
    EXPECT_EQ(p.log_dir(), home.root() / ".local" / "state" / "qova-memo" / "logs");
    EXPECT_EQ(p.dossier_autostart(), home.root() / ".config" / "autostart");
}

TEST(Dossiers, LaPlateformeDuSystemeEstLinux) {
    EXPECT_EQ(qova::platform::plateforme()->nom(), "linux");
}

TEST(Preparer, CreeLesQuatreDossiersPrivesEtRestreintLesAnciensAChaqueDemarrage) {
    TempHome home;
    PlateformeLinux p;
    fs::create_directories(p.data_dir());
    // This folder exists already and is too open, so the first call must tighten it while creating
    // the others.
    fs::permissions(p.data_dir(), fs::perms(0755));
    p.preparer();
    for (const fs::path& d : {p.config_dir(), p.data_dir(), p.state_dir(), p.log_dir()}) {
        EXPECT_TRUE(fs::is_directory(d)) << d;
        EXPECT_EQ(mode(d), 0700u) << d;
    }
    // Opening a folder again shows that the mode is set at every call, not just at creation.
    fs::permissions(p.log_dir(), fs::perms(0777));
    p.preparer();
    EXPECT_EQ(mode(p.log_dir()), 0700u);
}

TEST(Preparer, UnDossierImpossibleACreerRemonteAuDemandeur) {
    TempHome home;
    // A plain file in the parent's place stops even root, so this failure needs no dropped
    // privileges.
    ecrire(home.data(), "un fichier là où le dossier devrait être");
    PlateformeLinux p;
    EXPECT_THROW(p.preparer(), fs::filesystem_error);
}

TEST(Migration, RenommeLesAnciensDossiersAbsentsDuNouveauNom) {
    TempHome home;
    ecrire(home.config() / "qova-pinlet" / "config.json", R"({"langue": "es"})");
    ecrire(home.state() / "qova-pinlet" / "logs" / "qova-voro.log", "ancien journal");
    PlateformeLinux p;
    const std::vector<std::string> deplaces = p.migrer_anciens_chemins();
    // No old data folder was made, so just two moves are reported, configuration before state; the
    // logs travel inside the state folder.
    EXPECT_EQ(deplaces, (std::vector<std::string>{(home.config() / "qova-pinlet").string(),
                                                  (home.state() / "qova-pinlet").string()}));
    EXPECT_FALSE(fs::exists(home.config() / "qova-pinlet"));
    EXPECT_EQ(lire_fichier(p.config_dir() / "config.json"), R"({"langue": "es"})");
    EXPECT_EQ(lire_fichier(p.log_dir() / "qova-voro.log"), "ancien journal");
    EXPECT_TRUE(p.migrer_anciens_chemins().empty());
}

TEST(Migration, PreparerEmporteLesSecretsFichiersAvecLaConfiguration) {
    TempHome home;
    ecrire(home.config() / "qova-pinlet" / "secrets" / "openai_api_key", "sk-ancienne-cle");
    PlateformeLinux p;
    // The move has to come before the new folders are created: an existing new folder blocks it,
    // and the key would stay behind under the old name.
    p.preparer();
    EXPECT_EQ(qova::platform::FileSecretStore(p.config_dir()).lire("openai_api_key"),
              "sk-ancienne-cle");
}

TEST(Migration, LAncienDossierResteIntactQuandLeNouveauExiste) {
    TempHome home;
    ecrire(home.config() / "qova-pinlet" / "config.json", "ancien");
    ecrire(home.config() / "qova-memo" / "config.json", "nouveau");
    PlateformeLinux p;
    EXPECT_TRUE(p.migrer_anciens_chemins().empty());
    p.preparer();
    EXPECT_EQ(lire_fichier(home.config() / "qova-pinlet" / "config.json"), "ancien");
    EXPECT_EQ(lire_fichier(home.config() / "qova-memo" / "config.json"), "nouveau");
}

TEST(Migration, UnRenommageRefuseLaisseLAncienDossierEnPlace) {
    TempHome home;
    ecrire(home.config() / "qova-pinlet" / "config.json", "ancien");
    // Renaming an entry needs write permission on the folder that holds it, which 0555 takes away.
    fs::permissions(home.config(), fs::perms(0555));
    PlateformeLinux p;
    // The starting value tells an empty answer from a call that never took place.
    std::vector<std::string> deplaces{"pas encore appelé"};
    qova::test::sans_passe_droit([&] { deplaces = p.migrer_anciens_chemins(); });
    fs::permissions(home.config(), fs::perms(0755));
    EXPECT_TRUE(deplaces.empty());
    EXPECT_EQ(lire_fichier(home.config() / "qova-pinlet" / "config.json"), "ancien");
}

// Members are built in this order: the home must exist before the platform and before the two
// paths that ask it for its configuration folder.
class Autostart : public ::testing::Test {
  protected:
    TempHome home;
    PlateformeLinux p;
    fs::path entree = home.config() / "autostart" / "qova-voro.desktop";
    fs::path ancienne = home.config() / "autostart" / "qova-pinlet.desktop";
};

TEST_F(Autostart, EcritLesNeufLignesExactes) {
    EXPECT_FALSE(p.demarrage_auto_actif());
    p.activer_demarrage_auto(true, "\"/opt/QOVA Zozo/qova-memo\" run");
    EXPECT_TRUE(p.demarrage_auto_actif());
    EXPECT_EQ(lire_fichier(entree),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=QOVA Zozo\n"
              "Comment=Votre mémo intelligent, toujours à portée de bureau\n"
              "Exec=\"/opt/QOVA Zozo/qova-memo\" run\n"
              "Icon=qova-memo\n"
              "Terminal=false\n"
              "Categories=Utility;\n"
              "X-GNOME-Autostart-enabled=true\n");
    EXPECT_FALSE(fs::exists(p.config_dir())) << "the entry lives under the base, not our folder";
}

TEST_F(Autostart, LAncienneEntreeDisparaitAChaqueAppel) {
    for (const bool actif : {true, false}) {
        // The former entry is written again for each pass; the second pass also finds the current
        // entry left by the first and must delete it.
        ecrire(ancienne, "[Desktop Entry]\nExec=qova-pinlet\n");
        p.activer_demarrage_auto(actif, "\"/usr/bin/qova-memo\" run");
        EXPECT_FALSE(fs::exists(ancienne)) << actif;
        EXPECT_EQ(fs::exists(entree), actif);
        EXPECT_EQ(p.demarrage_auto_actif(), actif);
    }
}

TEST_F(Autostart, UneEntreeDeContenuQuelconqueCompteCommeActive) {
    ecrire(entree, "n'importe quoi");
    EXPECT_TRUE(p.demarrage_auto_actif());
    p.activer_demarrage_auto(false, "");
    EXPECT_FALSE(p.demarrage_auto_actif());
    EXPECT_NO_THROW(p.activer_demarrage_auto(false, "")) << "already off";
}

TEST_F(Autostart, UnEchecDEcritureRemonteAuDemandeur) {
    // The folder must be there beforehand, so that what fails is the writing of the entry inside
    // it. The exception is thrown on the helper's thread and carried back here.
    fs::create_directories(entree.parent_path());
    fs::permissions(entree.parent_path(), fs::perms(0555));
    EXPECT_THROW(qova::test::sans_passe_droit(
                     [&] { p.activer_demarrage_auto(true, "\"/usr/bin/qova-memo\" run"); }),
                 fs::filesystem_error);
    fs::permissions(entree.parent_path(), fs::perms(0755));
    EXPECT_FALSE(p.demarrage_auto_actif());
}

TEST(ContenuAutostart, LaLigneExecEchappeCeQueLesLanceursInterpretent) {
    // Once the C++ escapes are read, the path holds two backslashes and a percent sign. The entry
    // doubles both, giving four backslashes and %%, because desktop entries unescape backslashes
    // and take a single % as the start of a field code.
    const std::string contenu = qova::platform::contenu_autostart("\"/o\\\\p/100%\" run");
    EXPECT_NE(contenu.find("\nExec=\"/o\\\\\\\\p/100%%\" run\n"), std::string::npos) << contenu;
    // A raw line break would end the Exec line and make the rest a key of its own, so it must come
    // out as a backslash and an n.
    const std::string saut = qova::platform::contenu_autostart("\"/a\nIcon=piege\" run");
    EXPECT_NE(saut.find("\nExec=\"/a\\nIcon=piege\" run\n"), std::string::npos) << saut;
}

// The launch command must name the real executable and survive a shell-like split even when
// the installation folder holds blanks and characters a launcher would expand.
TEST(CommandeLancement, NommeLExecutableReelCiteCommeUnSeulMot) {
    // In the relaunched copy this variable is set: the copy writes its own launch command to the
    // named file and stops there.
    if (const char* sortie = std::getenv("QOVA_AFFICHER_COMMANDE")) {
        qova::test::ecrire_fichier(sortie, qova::platform::commande_lancement());
        return;
    }
    TempHome home;
    const fs::path dossier = home.root() / "Mes programmes $HOME `x`";
    fs::create_directories(dossier);
    const fs::path copie = dossier / "qova memo";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), copie);
    fs::permissions(copie, fs::perms(0755));
    const fs::path sortie = home.root() / "commande.txt";
    const auto lance =
        qova::test::relancer_test("CommandeLancement.NommeLExecutableReelCiteCommeUnSeulMot",
                                  {{"QOVA_AFFICHER_COMMANDE", sortie.string()}}, copie.string());
    ASSERT_EQ(lance.status, 0) << lance.out << lance.err;
    const std::string commande = lire_fichier(sortie);
    // The command is pasted unquoted into the shell line, and printf repeats its format for each
    // word: two words give two bracketed lines. With HOME set to /x, an expanded $HOME would show
    // in the path.
    const auto mots =
        qova::test::executer({"/bin/sh", "-c", "printf '[%s]\\n' " + commande}, {{"HOME", "/x"}});
    EXPECT_EQ(mots.out, "[" + copie.string() + "]\n[run]\n") << commande;
}

TEST(LangueInstallateur, ReconnaitLesNomsEtLesCodes) {
    // Case is ignored and a region after - or _ is dropped, so es-MX gives es. A mere first letter
    // is not enough: e gives nothing, although english starts with it.
    const std::pair<const char*, std::optional<std::string>> cas[] = {
        {"French", "fr"},    {"FRENCH", "fr"},          {"english", "en"},
        {"Spanish", "es"},   {"es-MX", "es"},           {"fr_CA", "fr"},
        {"EN", "en"},        {"German", std::nullopt},  {"", std::nullopt},
        {"e", std::nullopt}, {"Deutsch", std::nullopt},
    };
    for (const auto& [valeur, attendu] : cas)
        EXPECT_EQ(qova::platform::code_langue_installateur(valeur), attendu) << valeur;
}
