/*
 * Checks when XCOMPOSECACHE gets pointed at a private folder under the user's cache, and when it
 * is left as it was. A table pairs each case's setup with the value expected afterwards. One loop
 * runs every case in a new temporary home, with the variable cleared first and restored at the
 * end, so no case sees what another one set.
 */
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/desktop/composition.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using qova::test::TempHome;

namespace {

// XCOMPOSECACHE as it was before the test, put back after it.
class VariableGardee {
  public:
    VariableGardee() {
        if (const char* v = std::getenv("XCOMPOSECACHE")) avant_ = v;
        ::unsetenv("XCOMPOSECACHE");
    }
    ~VariableGardee() {
        if (avant_)
            ::setenv("XCOMPOSECACHE", avant_->c_str(), 1);
        else
            ::unsetenv("XCOMPOSECACHE");
    }

  private:
    std::optional<std::string> avant_;
};

std::optional<std::string> variable() {
    const char* v = std::getenv("XCOMPOSECACHE");
    return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

TEST(CacheComposition, PointeXlibVersUnDossierPriveSaufChoixDeLUtilisateur) {
    struct Cas {
        const char* nom;
        std::function<void(const TempHome&)> avant;
        // The expected variable, given the home; nullopt: left unset.
        std::function<std::optional<std::string>(const TempHome&)> attendu;
    };
    const auto dossier_prevu = [](const TempHome& h) {
        return std::optional<std::string>((h.root() / "cache" / "qova-memo" / "compose").string());
    };
    const Cas cas[] = {
        {"rien de choisi", [](const TempHome&) {}, dossier_prevu},
        // Made earlier under a lax umask: Xlib would refuse it as it is.
        {"dossier ouvert au groupe",
         [](const TempHome& h) {
             fs::create_directories(h.root() / "cache" / "qova-memo" / "compose");
             // Group write access is what the mode check in the loop must find gone: an existing
             // folder has to be tightened to 0700, not merely accepted.
             fs::permissions(h.root() / "cache" / "qova-memo" / "compose", fs::perms(0775));
         },
         dossier_prevu},
        {"choix de l'utilisateur",
         [](const TempHome&) { ::setenv("XCOMPOSECACHE", "/ailleurs", 1); },
         [](const TempHome&) { return std::optional<std::string>("/ailleurs"); }},
        {"cache par défaut de Xlib",
         [](const TempHome& h) { fs::create_directory(h.root() / ".compose-cache"); },
         [](const TempHome&) { return std::optional<std::string>(); }},
        {"dossier de cache impossible",
         [](const TempHome& h) {
             // A regular file stands where the cache root should be, so no folder can be created
             // beneath it and the variable must stay unset.
             qova::test::ecrire_fichier(h.root() / "fichier", "");
             ::setenv("XDG_CACHE_HOME", (h.root() / "fichier").c_str(), 1);
         },
         [](const TempHome&) { return std::optional<std::string>(); }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        TempHome home;
        // Must come before the setup step: it clears the variable that the user's choice case then
        // sets.
        VariableGardee gardee;
        c.avant(home);
        qova::platform::preparer_cache_composition();
        const auto attendu = c.attendu(home);
        EXPECT_EQ(variable(), attendu);
        // The mode is checked only on the folder the call prepares; /ailleurs stands for the
        // user's own choice and is not created here.
        if (attendu && *attendu != "/ailleurs") EXPECT_EQ(qova::test::mode(*attendu), 0700);
    }
}
