#include "core/fichier_atomique.h"

#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace qova::core {
namespace fs = std::filesystem;
namespace {

// A name of its own: two processes saving the same file never share their partial files.
fs::path voisin_temporaire(const fs::path& chemin) {
    static thread_local std::mt19937_64 tirage{std::random_device{}()};
    fs::path temporaire = chemin;
    temporaire += "." + std::to_string(tirage() % 1'000'000'000) + ".tmp";
    return temporaire;
}

[[noreturn]] void echec(const fs::path& chemin, int erreur) {
    throw fs::filesystem_error("écriture impossible", chemin, {erreur, std::generic_category()});
}

#ifdef _WIN32
void ecrire_neuf(const fs::path& chemin, std::string_view contenu) {
    std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
    sortie.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
    sortie.close();
    if (!sortie) echec(chemin, EIO);
}
#else
// Created exclusively and owner-only; the content is on the disk before the rename is.
void ecrire_neuf(const fs::path& chemin, std::string_view contenu) {
    const int fd =
        ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) echec(chemin, errno);
    while (!contenu.empty()) {
        const ssize_t n = ::write(fd, contenu.data(), contenu.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int erreur = n < 0 ? errno : EIO;
            ::close(fd);
            echec(chemin, erreur);
        }
        contenu.remove_prefix(static_cast<std::size_t>(n));
    }
    const bool ok = ::fsync(fd) == 0;
    const int erreur = errno;
    if (::close(fd) != 0 || !ok) echec(chemin, ok ? errno : erreur);
}
#endif

}  // namespace

void remplacer_fichier(const fs::path& chemin, const std::function<void(const fs::path&)>& ecrire,
                       const Renommage& renommer) {
    const fs::path temporaire = voisin_temporaire(chemin);
    try {
        ecrire(temporaire);
        if (renommer)
            renommer(temporaire, chemin);
        else
            fs::rename(temporaire, chemin);
    } catch (...) {
        std::error_code ignore;
        fs::remove(temporaire, ignore);
        throw;
    }
}

void ecrire_atomique(const fs::path& chemin, std::string_view contenu, const Renommage& renommer) {
    remplacer_fichier(
        chemin, [contenu](const fs::path& temporaire) { ecrire_neuf(temporaire, contenu); },
        renommer);
}

}  // namespace qova::core
