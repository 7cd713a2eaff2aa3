/*
 * Appends text to one file through a C runtime descriptor kept in fd_, where -1 means closed.
 */
#include "platform/files/fichier_ajout.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace qova::platform {

bool FichierAjout::ouvrir(const std::filesystem::path& fichier) {
    fermer();
    fd_ = ::_open(fichier.string().c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
    return ouvert();
}

bool FichierAjout::ecrire(std::string_view texte) {
    // An empty text gives false even on an open file, since no byte is written.
    return ouvert() && ::_write(fd_, texte.data(), static_cast<unsigned>(texte.size())) > 0;
}

void FichierAjout::fermer() noexcept {
    if (ouvert()) ::_close(fd_);
    fd_ = -1;
}

}  // namespace qova::platform
