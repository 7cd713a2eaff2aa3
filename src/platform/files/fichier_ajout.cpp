/*
 * Opens, appends to and closes one file descriptor, through the C runtime on Windows and POSIX
 * calls elsewhere. The methods share fd_, where -1 means closed; ouvrir goes through fermer first,
 * so opening again does not leak the earlier descriptor.
 */
#include "platform/files/fichier_ajout.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace qova::platform {

#ifdef _WIN32

bool FichierAjout::ouvrir(const std::filesystem::path& fichier) {
    fermer();
    // Binary mode keeps "\n" as one byte; text mode would write it as two.
    fd_ = ::_open(fichier.string().c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
    return ouvert();
}

bool FichierAjout::ecrire(std::string_view texte) {
    return ouvert() && ::_write(fd_, texte.data(), static_cast<unsigned>(texte.size())) > 0;
}

void FichierAjout::fermer() noexcept {
    if (ouvert()) ::_close(fd_);
    fd_ = -1;
}

#else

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

#endif

}  // namespace qova::platform
