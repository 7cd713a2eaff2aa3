/*
 * Appends text to one file through a POSIX descriptor kept in fd_, where -1 means closed; O_APPEND
 * makes the kernel place each write at the current end.
 */
#include "platform/files/fichier_ajout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qova::platform {

bool FichierAjout::ouvrir(const std::filesystem::path& fichier) {
    fermer();
    fd_ = ::open(fichier.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    return ouvert();
}

bool FichierAjout::ecrire(std::string_view texte) {
    return ouvert() && ::write(fd_, texte.data(), texte.size()) > 0;
}

void FichierAjout::fermer() noexcept {
    if (ouvert()) ::close(fd_);
    fd_ = -1;
}

}  // namespace qova::platform
