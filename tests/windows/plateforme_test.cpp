// Folders, their migration, start at login and the installer's language, on the real registry
// and file system of the Windows being run.
#include <gtest/gtest.h>

#include "core/branding.h"
#include "platform/system/base.h"
#include "platform/system/windows.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using qova::platform::PlateformeWindows;
using qova::test::DossierTemporaire;
using qova::test::Variable;

const wchar_t* const CLE_RUN = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const CLE_PRODUIT = L"Software\\QOVA-TECH\\QOVA Zozo";

fs::path produit(const fs::path& racine) {
    return racine / std::string(qova::core::PUBLISHER_NAME) / std::string(qova::core::PRODUCT_NAME);
}

// Reads the registry directly, to check what the platform class wrote. Only a string value counts:
// an absent one, another type or one too long for the buffer gives nullopt.
std::optional<std::wstring> valeur_registre(const wchar_t* cle, const wchar_t* nom) {
    wchar_t tampon[1024];
    // A size in bytes, 2048 here, not a count of characters.
    DWORD octets = sizeof tampon;
    if (::RegGetValueW(HKEY_CURRENT_USER, cle, nom, RRF_RT_REG_SZ, nullptr, tampon, &octets) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // RegGetValueW guarantees the terminating null that this constructor needs.
    return std::wstring(tampon);
}

// Each test starts and ends without the entries it writes.
class Registre : public ::testing::Test {
  protected:
    // Also before the test, in case an interrupted run left entries behind.
    void SetUp() override { nettoyer(); }
    void TearDown() override { nettoyer(); }
    // Only the one value leaves the Run key, which other programs share, while the product's tree
    // goes whole. Results are ignored because the entries may well be absent.
    static void nettoyer() {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, CLE_RUN, L"QOVA Zozo");
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QOVA-TECH");
    }
    PlateformeWindows p;
};

TEST(Dossiers, SuiventAppDataEtLocalAppDataAvecUnNomNonAscii) {
    DossierTemporaire d;
    const fs::path itinerant = d.chemin() / L"Zoé" / "Roaming";
    const fs::path local = d.chemin() / L"Zoé" / "Local";
    // Set before p is built, so the folders follow the variables whether they are read then or at
    // each call; they are restored after p is destroyed.
    Variable appdata(L"APPDATA", itinerant.wstring());
    Variable localappdata(L"LOCALAPPDATA", local.wstring());
    PlateformeWindows p;
    EXPECT_EQ(p.nom(), "windows");
    EXPECT_EQ(p.config_dir(), produit(itinerant));
    EXPECT_EQ(p.data_dir(), produit(itinerant) / "data");
    EXPECT_EQ(p.state_dir(), produit(local) / "state");
    EXPECT_EQ(p.log_dir(), produit(local) / "logs");

    // Not even the Zoé folder exists yet, so the whole chain of parents has to be created.
    p.preparer();
    for (const auto& dossier : {p.config_dir(), p.data_dir(), p.state_dir(), p.log_dir()})
        EXPECT_TRUE(fs::is_directory(dossier)) << dossier;
    EXPECT_EQ(qova::platform::plateforme()->nom(), "windows");
}

TEST(Dossiers, SansVariableLeProfilUtilisateurSertDeRacine) {
    DossierTemporaire d;
    Variable profil(L"USERPROFILE", d.chemin().wstring());
    // An empty value removes the variable from the environment. The configuration folder then sits
    // directly under the profile, with no AppData\Roaming in between.
    Variable appdata(L"APPDATA", L"");
    PlateformeWindows p;
    EXPECT_EQ(p.config_dir(), produit(d.chemin()));
}

TEST(Migration, LAncienDossierPrendLeNouveauNomSaufSiLeNouveauExiste) {
    DossierTemporaire d;
    Variable appdata(L"APPDATA", (d.chemin() / "Roaming").wstring());
    Variable localappdata(L"LOCALAPPDATA", (d.chemin() / "Local").wstring());
    const fs::path ancien_itinerant = d.chemin() / "Roaming" / "QOVA-TECH" / "Pinlet";
    const fs::path ancien_local = d.chemin() / "Local" / "QOVA-TECH" / "Pinlet";
    fs::create_directories(ancien_itinerant);
    qova::test::ecrire(ancien_itinerant / "config.json", "{}");
    fs::create_directories(ancien_local);
    // Roaming has only the old folder and Local has both, so one call covers a move and a folder
    // left in place.
    fs::create_directories(produit(d.chemin() / "Local"));

    PlateformeWindows p;
    const auto deplaces = p.migrer_anciens_chemins();
    ASSERT_EQ(deplaces.size(), 1u);
    EXPECT_EQ(fs::path(deplaces[0]), ancien_itinerant);
    EXPECT_EQ(qova::test::lire(p.config_dir() / "config.json"), "{}");
    EXPECT_TRUE(fs::is_directory(ancien_local));  // the new one existed: left alone
}

TEST_F(Registre, DemarrageAutoEcritRelitEtRetireLaValeurRun) {
    EXPECT_FALSE(p.demarrage_auto_actif());
    // The quotes belong to the command, since its path holds a space, and must reach the registry
    // unchanged; the UTF-8 text must arrive there as UTF-16.
    const std::string commande = "\"C:\\Program Files\\Zoé\\qova-memo.exe\" run";
    p.activer_demarrage_auto(true, commande);
    EXPECT_TRUE(p.demarrage_auto_actif());
    EXPECT_EQ(valeur_registre(CLE_RUN, L"QOVA Zozo"),
              L"\"C:\\Program Files\\Zo\u00e9\\qova-memo.exe\" run");

    p.activer_demarrage_auto(false, commande);
    EXPECT_FALSE(p.demarrage_auto_actif());
    EXPECT_FALSE(valeur_registre(CLE_RUN, L"QOVA Zozo"));
    EXPECT_NO_THROW(p.activer_demarrage_auto(false, commande));
}

TEST_F(Registre, LangueDeLInstallateurParNomOuCode) {
    EXPECT_EQ(p.langue_installateur(), std::nullopt);
    const struct {
        const wchar_t* valeur;
        std::optional<std::string> langue;
    } cas[] = {{L"Spanish", "es"}, {L"fr-CA", "fr"}, {L"English", "en"}, {L"Deutsch", {}}};
    // Each case overwrites the same value. Its size is in bytes with the terminator: "fr-CA" is 6
    // characters, 12 bytes. A known name, or a code with a region, gives the language; "Deutsch"
    // gives nullopt.
    for (const auto& c : cas) {
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, CLE_PRODUIT, L"Langue", REG_SZ, c.valeur,
                                    static_cast<DWORD>((wcslen(c.valeur) + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        EXPECT_EQ(p.langue_installateur(), c.langue);
    }
    // Replaces the string with a number: a value of the wrong type counts as no language.
    const DWORD nombre = 3;
    ::RegSetKeyValueW(HKEY_CURRENT_USER, CLE_PRODUIT, L"Langue", REG_DWORD, &nombre, sizeof nombre);
    EXPECT_EQ(p.langue_installateur(), std::nullopt);
}

}  // namespace
