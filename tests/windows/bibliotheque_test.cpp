// Libraries loaded at run time: only from the program's folder or at a full path, since the
// usual search reaches the current folder and PATH, where anyone may leave a DLL of that name.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "platform/processes/bibliotheque.h"
#include "platform/system/windows.h"

namespace {

namespace fs = std::filesystem;
using qova::platform::Bibliotheque;
using Recherche = Bibliotheque::Recherche;

fs::path systeme(const char* nom) {
    wchar_t dossier[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(dossier, MAX_PATH);
    return fs::path(std::wstring(dossier, n)) / nom;
}

TEST(Bibliotheque, SeulementDuDossierDuProgrammeOuParSonChemin) {
    const std::string chemin = systeme("version.dll").string();
    const Bibliotheque par_son_chemin({chemin.c_str()}, {"GetFileVersionInfoW"});
    EXPECT_TRUE(par_son_chemin.chargee()) << par_son_chemin.erreur();

    // Present in the system's folder, absent from the program's: not loaded.
    const Bibliotheque par_son_nom({"version.dll"}, {"GetFileVersionInfoW"},
                                   Recherche::dossier_prive_d_abord);
    EXPECT_FALSE(par_son_nom.chargee());

    const Bibliotheque autre_facture({chemin.c_str()}, {"qova_absent"});
    EXPECT_FALSE(autre_facture.chargee());
    EXPECT_NE(autre_facture.erreur().find("qova_absent"), std::string::npos);

    const fs::path copie =
        qova::platform::chemin_du_module(nullptr).parent_path() / "qova-essai-version.dll";
    fs::copy_file(chemin, copie, fs::copy_options::overwrite_existing);
    {
        const Bibliotheque privee({"qova-essai-version.dll"}, {"GetFileVersionInfoW"},
                                  Recherche::dossier_prive_d_abord);
        EXPECT_TRUE(privee.chargee()) << privee.erreur();
    }
    fs::remove(copie);
}

}  // namespace
