#include "app/commandes.h"

#include <cerrno>
#include <system_error>

#include "app/fichier_texte.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qova::app {
namespace fs = std::filesystem;
namespace {

// The file is moved under this name before it is read, so that writers start a new one.
constexpr const char* EN_LECTURE = "commandes.lecture";

// Command words are a few bytes; a bigger file is junk and only its start is looked at.
constexpr std::size_t LIMITE = 64 * 1024;

std::vector<std::string> mots_de(std::string_view texte) {
    std::vector<std::string> mots;
    constexpr std::string_view blancs = " \t\n\r\v\f";
    for (std::size_t debut = texte.find_first_not_of(blancs); debut != std::string_view::npos;) {
        std::size_t fin = texte.find_first_of(blancs, debut);
        mots.emplace_back(texte.substr(debut, fin - debut));
        debut = texte.find_first_not_of(blancs, fin);
    }
    return mots;
}

[[noreturn]] void echec(const fs::path& fichier) {
    throw std::system_error(errno, std::generic_category(),
                            "impossible d'écrire dans " + fichier.string());
}

#ifdef _WIN32

// Windows refuses to rename a file that a writer holds open, so the reader simply retries at
// its next tick; no lock is needed.
void ajouter(const fs::path& fichier, const std::string& ligne) {
    std::ofstream sortie(fichier, std::ios::binary | std::ios::app);
    if (!(sortie << ligne) || !sortie.flush()) echec(fichier);
}

std::optional<std::string> lire_verrouille(const fs::path& fichier) {
    return lire_tout(fichier, LIMITE);
}

#else

int ouvrir(const fs::path& fichier, int options) {
    int fd;
    do fd = ::open(fichier.c_str(), options | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void verrouiller(int fd) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool meme_fichier(int fd, const fs::path& fichier) {
    struct stat ouvert {
    }, actuel{};
    return ::fstat(fd, &ouvert) == 0 && ::stat(fichier.c_str(), &actuel) == 0 &&
           ouvert.st_dev == actuel.st_dev && ouvert.st_ino == actuel.st_ino;
}

bool ecrire_tout(int fd, std::string_view texte) {
    while (!texte.empty()) {
        ssize_t n = ::write(fd, texte.data(), texte.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        texte.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The lock makes the reader wait for a word being written; checking the name after taking
// it catches a file the reader moved aside between our open and our lock.
void ajouter(const fs::path& fichier, const std::string& ligne) {
    for (;;) {
        int fd = ouvrir(fichier, O_WRONLY | O_APPEND | O_CREAT);
        if (fd < 0) echec(fichier);
        verrouiller(fd);
        if (!meme_fichier(fd, fichier)) {
            ::close(fd);
            continue;
        }
        bool ok = ecrire_tout(fd, ligne);
        int erreur = errno;
        ::close(fd);
        if (!ok) {
            errno = erreur;
            echec(fichier);
        }
        return;
    }
}

std::optional<std::string> lire_verrouille(const fs::path& fichier) {
    int fd = ouvrir(fichier, O_RDONLY);
    if (fd < 0) return std::nullopt;
    verrouiller(fd);  // a writer still holding the moved file finishes its word first
    std::string texte;
    char bloc[4096];
    while (texte.size() < LIMITE) {
        ssize_t n = ::read(fd, bloc, sizeof bloc);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        texte.append(bloc, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return texte;
}

#endif

// Reads and removes a file already moved aside. If it cannot be removed its words are not
// returned either: executing them again at every tick would be worse than dropping them.
std::vector<std::string> prendre(const fs::path& fichier) {
    auto texte = lire_verrouille(fichier);
    if (!texte) return {};
    std::error_code erreur;
    if (!fs::remove(fichier, erreur)) return {};
    return mots_de(*texte);
}

}  // namespace

void envoyer_commande(const fs::path& state_dir, std::string_view mot) {
    ajouter(state_dir / FICHIER_COMMANDES, std::string(mot) + "\n");
}

std::vector<std::string> lire_commandes(const fs::path& state_dir) {
    const fs::path fichier = state_dir / FICHIER_COMMANDES;
    const fs::path en_lecture = state_dir / EN_LECTURE;
    // Left behind by a reading that was interrupted: those words come first.
    std::vector<std::string> mots = prendre(en_lecture);
    auto texte = lire_tout(fichier, LIMITE);
    if (!texte || mots_de(*texte).empty()) return mots;
    std::error_code erreur;
    fs::rename(fichier, en_lecture, erreur);
    if (erreur) return mots;
    auto nouveaux = prendre(en_lecture);
    mots.insert(mots.end(), nouveaux.begin(), nouveaux.end());
    return mots;
}

}  // namespace qova::app
