// The user's command line on Windows: handed to the system as written, and, in a group, ended
// together with everything it started.
#include <gtest/gtest.h>

#include "support.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/processes/processus.h"

namespace {

using qova::platform::Processus;
using namespace std::chrono_literals;

TEST(Processus, LaLigneDeLUtilisateurPasseTelleQuelle) {
    Processus p({R"(cmd /c echo "a  b" {x})"},
                {.sortie = Processus::Sortie::capturee, .ligne_utilisateur = true});
    ASSERT_EQ(p.attendre(30s), 0);
    EXPECT_EQ(p.sortie(), "\"a  b\" {x}\r\n");
}

// cmd starts a second cmd in the background; that one writes a first witness, then its last
// one a few seconds later. Ended once the first is there, a lone child leaves that command to
// write its last witness; a group takes it along, even given twice the time it took outside.
TEST(Processus, UnGroupeFinitAvecTousSesDescendants) {
    namespace fs = std::filesystem;
    qova::test::DossierTemporaire dossier;
    const auto attendre_fichier = [](const fs::path& f) {
        const auto debut = std::chrono::steady_clock::now();
        while (!fs::exists(f) && std::chrono::steady_clock::now() - debut < 60s)
            std::this_thread::sleep_for(100ms);
        return fs::exists(f);
    };
    const auto lancer = [&](const std::string& nom, bool groupe) {
        const fs::path debut = dossier.chemin() / (nom + "-debut"), fin = dossier.chemin() / nom;
        Processus p({"cmd /c start /b cmd /c echo x^>" + debut.string() +
                     " ^& ping -n 3 127.0.0.1 ^>nul ^& echo x^>" + fin.string()},
                    {.sortie = Processus::Sortie::ignoree,
                     .erreurs = Processus::Sortie::ignoree,
                     .sans_fenetre = true,
                     .groupe = groupe,
                     .ligne_utilisateur = true});
        EXPECT_TRUE(attendre_fichier(debut)) << "the background command never started";
        p.tuer();
        p.attendre(30s);
        return fin;
    };
    const auto debut = std::chrono::steady_clock::now();
    ASSERT_TRUE(attendre_fichier(lancer("seul", false))) << "the background command never ended";
    const auto duree = std::chrono::steady_clock::now() - debut;
    const fs::path groupe = lancer("groupe", true);
    std::this_thread::sleep_for(2 * duree);
    EXPECT_FALSE(fs::exists(groupe));
}

}  // namespace
