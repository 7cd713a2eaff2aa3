/*
 * Appends through a C++ stream and reads through lire_tout, with no lock on either side.
 */
#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/files/fichier_verrouille.h"
#include "platform/files/fichiers.h"

namespace qova::platform {
namespace fs = std::filesystem;

void ajouter_verrouille(const fs::path& fichier, std::string_view texte) {
    std::ofstream sortie(fichier, std::ios::binary | std::ios::app);
    // Flushing here hands the buffered text to the system while its failure can still be thrown;
    // the stream's destructor would swallow it.
    if (!sortie.write(texte.data(), static_cast<std::streamsize>(texte.size())) || !sortie.flush())
        throw std::system_error(errno, std::generic_category(),
                                "impossible d'écrire dans " + fichier.string());
}

std::optional<std::string> lire_verrouille(const fs::path& fichier, std::size_t limite) {
    return lire_tout(fichier, limite);
}

}  // namespace qova::platform
