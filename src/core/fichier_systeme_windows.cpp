#include "core/fichier_systeme.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace qova::core {
namespace fs = std::filesystem;

void ecrire_fichier_neuf(const fs::path& chemin, std::string_view contenu) {
    std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
    sortie.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
    sortie.close();
    if (!sortie)
        throw fs::filesystem_error("écriture impossible", chemin, {EIO, std::generic_category()});
}

// The standard library has no way to sync a folder here; NTFS journals the rename itself.
void synchroniser_dossier(const fs::path&) {}

bool ecriture_refusee(const fs::path& chemin) {
    std::error_code absent;
    return (fs::status(chemin, absent).permissions() & fs::perms::owner_write) == fs::perms::none;
}

}  // namespace qova::core
