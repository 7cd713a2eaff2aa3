/*
 * Moves the process's HOME and XDG variables into a fresh temporary folder for one object's
 * lifetime, then restores them and deletes the folder. The constructor saves the old values before
 * applying the same map that env() gives to child processes. The environment belongs to the whole
 * process, so objects that overlap must be destroyed in reverse order of construction.
 */
#include "support/temp_home.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qova::test {
namespace {

const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                  "XDG_CACHE_HOME"};

std::filesystem::path nouveau_dossier() {
    std::string modele = (std::filesystem::temp_directory_path() / "qova-test-XXXXXX").string();
    // mkdtemp rewrites the trailing X's in place, so the returned string is the folder really
    // created.
    if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp failed");
    return modele;
}

}  // namespace

TempHome::TempHome() : root_(nouveau_dossier()) {
    for (const char* nom : kVariables) {
        const char* valeur = std::getenv(nom);
        // An unset variable is kept as nullopt, so the destructor unsets it instead of leaving it
        // empty.
        saved_[nom] = valeur ? std::optional<std::string>(valeur) : std::nullopt;
    }
    for (const auto& [nom, valeur] : env()) ::setenv(nom.c_str(), valeur.c_str(), 1);
}

TempHome::~TempHome() {
    for (const auto& [nom, valeur] : saved_) {
        if (valeur)
            ::setenv(nom.c_str(), valeur->c_str(), 1);
        else
            ::unsetenv(nom.c_str());
    }
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignore;
    std::filesystem::remove_all(root_, ignore);
}

std::map<std::string, std::string> TempHome::env() const {
    return {{"HOME", root_.string()},
            {"XDG_CONFIG_HOME", config().string()},
            {"XDG_DATA_HOME", data().string()},
            {"XDG_STATE_HOME", state().string()},
            {"XDG_CACHE_HOME", (root_ / "cache").string()}};
}

std::string lire_fichier(const std::filesystem::path& chemin) {
    std::ifstream in(chemin, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu) {
    if (chemin.has_parent_path()) std::filesystem::create_directories(chemin.parent_path());
    std::ofstream out(chemin, std::ios::binary | std::ios::trunc);
    out << contenu;
}

unsigned mode(const std::filesystem::path& chemin) {
    struct stat infos {};
    if (::stat(chemin.c_str(), &infos) != 0) return 0;
    return infos.st_mode & 07777;
}

}  // namespace qova::test
