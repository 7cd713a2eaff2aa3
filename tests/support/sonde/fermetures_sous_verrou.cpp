// Preloaded into the program by the tests: writes a line to the file named by
// QOVA_SONDE_VERROUS for every descriptor closed while this process holds a POSIX lock on the
// same file through another descriptor. On POSIX such a close drops every lock of the process
// on that file, SQLite's included, and other processes may then rewrite pages under a reader
// that holds a snapshot. SQLite itself never does it (it keeps such descriptors open until its
// locks are gone), so any line names a second way into a file the process has under SQLite.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Closes without coming back through the interposed close.
void fermer_directement(int fd) {
    ::syscall(SYS_close, fd);
}

// The whole of /proc/locks; the caller frees it.
char* lire_verrous() {
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::size_t capacite = 1 << 16, taille = 0;
    char* texte = static_cast<char*>(std::malloc(capacite + 1));
    for (ssize_t n; texte && (n = ::read(fd, texte + taille, capacite - taille)) > 0;) {
        taille += static_cast<std::size_t>(n);
        if (taille < capacite) continue;
        char* plus = static_cast<char*>(std::realloc(texte, (capacite *= 2) + 1));
        if (!plus) std::free(texte);
        texte = plus;
    }
    fermer_directement(fd);
    if (texte) texte[taille] = '\0';
    return texte;
}

// A line reads "1: POSIX  ADVISORY  READ 1234 fd:01:5678 0 EOF"; a waiter's has "->" after the
// number and holds nothing yet.
bool verrou_tenu(const struct stat& fichier) {
    char* texte = lire_verrous();
    if (!texte) return false;
    bool tenu = false;
    char* reste = nullptr;
    for (char* ligne = strtok_r(texte, "\n", &reste); ligne && !tenu;
         ligne = strtok_r(nullptr, "\n", &reste)) {
        char genre[16], fleche[4];
        long pid = 0;
        unsigned majeur = 0, mineur = 0;
        unsigned long inode = 0;
        if (std::sscanf(ligne, "%*d: %3s", fleche) == 1 && std::strcmp(fleche, "->") == 0) continue;
        if (std::sscanf(ligne, "%*d: %15s %*s %*s %ld %x:%x:%lu", genre, &pid, &majeur, &mineur,
                        &inode) != 5)
            continue;
        tenu = std::strcmp(genre, "POSIX") == 0 && pid == ::getpid() &&
               majeur == major(fichier.st_dev) && mineur == minor(fichier.st_dev) &&
               inode == fichier.st_ino;
    }
    std::free(texte);
    return tenu;
}

// Another descriptor of this process on the same file: the one whose locks the close drops.
// Closing the last one is how a process lets go of its locks, as SQLite does with its own.
bool autre_descripteur(int fd, const struct stat& fichier) {
    DIR* dossier = ::opendir("/proc/self/fd");
    if (!dossier) return false;
    bool trouve = false;
    while (const dirent* entree = ::readdir(dossier)) {
        const int autre = std::atoi(entree->d_name);
        struct stat vu;
        if (entree->d_name[0] == '.' || autre == fd || autre == ::dirfd(dossier)) continue;
        if (::fstat(autre, &vu) == 0 && vu.st_dev == fichier.st_dev && vu.st_ino == fichier.st_ino)
            trouve = true;
    }
    ::closedir(dossier);
    return trouve;
}

void signaler(int fd) {
    const char* journal = std::getenv("QOVA_SONDE_VERROUS");
    if (!journal) return;
    char lien[64], chemin[4096] = {};
    std::snprintf(lien, sizeof lien, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(lien, chemin, sizeof chemin - 1);
    char ligne[4200];
    const int taille = std::snprintf(ligne, sizeof ligne, "%ld %s\n", static_cast<long>(::getpid()),
                                     n > 0 ? chemin : "?");
    const int sortie = ::open(journal, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (sortie < 0) return;
    [[maybe_unused]] const bool ecrite =
        ::write(sortie, ligne, static_cast<std::size_t>(taille)) == taille;
    fermer_directement(sortie);
}

void examiner(int fd) {
    struct stat fichier;
    if (fd >= 0 && ::fstat(fd, &fichier) == 0 && S_ISREG(fichier.st_mode) && verrou_tenu(fichier) &&
        autre_descripteur(fd, fichier))
        signaler(fd);
}

template <typename F>
F suivante(const char* nom) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nom));
}

}  // namespace

extern "C" int close(int fd) {
    static const auto reelle = suivante<int (*)(int)>("close");
    examiner(fd);
    return reelle(fd);
}

// Streams (std::ifstream among them) close through fclose, whose own close is not interposable.
extern "C" int fclose(FILE* flux) {
    static const auto reelle = suivante<int (*)(FILE*)>("fclose");
    if (flux) examiner(::fileno(flux));
    return reelle(flux);
}
