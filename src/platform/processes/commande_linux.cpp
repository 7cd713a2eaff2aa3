#include <filesystem>
#include <string>

#include "platform/system/base.h"

namespace fs = std::filesystem;

namespace qova::platform {

fs::path chemin_executable() {
    std::error_code erreur;
    return fs::read_symlink("/proc/self/exe", erreur);
}

std::string commande_lancement() {
    const fs::path chemin = fs::read_symlink("/proc/self/exe");
    // Inside double quotes, launchers and shells still give these characters a meaning.
    std::string cite = "\"";
    for (const char c : chemin.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') cite += '\\';
        cite += c;
    }
    return cite + "\" run";
}

}  // namespace qova::platform
