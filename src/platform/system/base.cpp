/*
 * Prepares the application's folders at start: those under the former identifier are renamed
 * first, then missing ones are created and restricted to their owner. The order matters, since a
 * new folder created first would make the migration skip the former one.
 */
#include "platform/system/base.h"

#include <cstdlib>

#include "platform/secrets/secrets.h"
#include "platform/system/identite.h"

namespace fs = std::filesystem;

namespace qova::platform {

Plateforme::Plateforme() = default;
Plateforme::~Plateforme() = default;

fs::path Plateforme::log_dir() const {
    return state_dir() / "logs";
}

void Plateforme::preparer() {
    migrer_anciens_chemins();
    for (const fs::path& dossier : {config_dir(), data_dir(), state_dir(), log_dir()}) {
        fs::create_directories(dossier);
        std::error_code ignore;  // systems without owner permissions
        fs::permissions(dossier, fs::perms::owner_all, fs::perm_options::replace, ignore);
    }
}

std::vector<std::string> Plateforme::migrer_anciens_chemins() {
    std::vector<std::string> deplaces;
    for (const fs::path& nouveau : {config_dir(), data_dir(), state_dir()}) {
        std::error_code erreur;
        // A path that cannot be checked is left alone, like one that exists.
        if (fs::exists(nouveau, erreur) || erreur) continue;
        std::string nom = nouveau.filename().string();
        // Only the last path component is rewritten; a folder whose name lacks the identifier has
        // no former name to look for.
        const auto position = nom.find(core::APP_ID);
        if (position == std::string::npos) continue;
        nom.replace(position, core::APP_ID.size(), core::ANCIEN_APP_ID);
        const fs::path ancien = nouveau.parent_path() / nom;
        if (!fs::is_directory(ancien, erreur)) continue;
        // A failed rename leaves the former folder in place and out of the result.
        fs::rename(ancien, nouveau, erreur);
        if (!erreur) deplaces.push_back(ancien.string());
    }
    return deplaces;
}

}  // namespace qova::platform
