#include "platform/files/fichiers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>

#include "core/fichier_atomique.h"
#include "platform/system/avertissement.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace qova::platform {
namespace {

bool refus_permission(const std::error_code& erreur) {
#ifdef _WIN32
    // A file held by another program reports a sharing or lock violation.
    if (erreur.category() == std::system_category()) {
        const int code = erreur.value();
        if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
            code == ERROR_LOCK_VIOLATION)
            return true;
    }
#endif
    return erreur == std::errc::permission_denied || erreur == std::errc::operation_not_permitted;
}

std::string partie_aleatoire() {
    static thread_local std::mt19937_64 generateur{std::random_device{}()};
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
    std::uniform_int_distribution<std::size_t> tirage(0, sizeof(alphabet) - 2);
    std::string partie(8, ' ');
    for (char& c : partie) c = alphabet[tirage(generateur)];
    return partie;
}

// Creates the file exclusively, owner-only; false when the name is already taken.
bool creer_exclusif(const fs::path& chemin) {
#ifdef _WIN32
    const int fd =
        ::_wopen(chemin.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno == EEXIST) return false;
    if (fd < 0) throw fs::filesystem_error("création", chemin, {errno, std::generic_category()});
    ::_close(fd);
#else
    const int fd = ::open(chemin.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) return false;
    if (fd < 0) throw fs::filesystem_error("création", chemin, {errno, std::generic_category()});
    ::close(fd);
#endif
    return true;
}

// An atomic replace on the same volume; another volume is a failure, never a copy.
void renommer_une_fois(const fs::path& src, const fs::path& dst, std::error_code& erreur) {
#ifdef _WIN32
    erreur.clear();
    if (!::MoveFileExW(src.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING))
        erreur = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
#else
    fs::rename(src, dst, erreur);
#endif
}

}  // namespace

fs::path fichier_temporaire(const std::string& prefix, const std::string& suffix,
                            const std::optional<fs::path>& dir) {
    const fs::path dossier = dir ? *dir : fs::temp_directory_path();
    for (;;) {
        const fs::path chemin = dossier / (prefix + partie_aleatoire() + suffix);
        if (creer_exclusif(chemin)) return chemin;
    }
}

bool supprimer(const fs::path& chemin, int essais, std::chrono::milliseconds delai) {
    const std::string description = "suppression de " + chemin.filename().string();
    for (int essai = 0; essai < essais; ++essai) {
        std::error_code erreur;
        fs::remove(chemin, erreur);  // an absent file is no error
        if (!erreur) return true;
        if (!refus_permission(erreur)) {
            avertir("pinlet.fichiers", description + " : " + erreur.message());
            return false;
        }
        if (essai == essais - 1) {
            avertir("pinlet.fichiers", description + " : abandon après " + std::to_string(essais) +
                                           " essais (" + erreur.message() + ")");
            return false;
        }
        std::this_thread::sleep_for(delai);
    }
    return false;
}

fs::path renommer(const fs::path& src, const fs::path& dst, int essais,
                  std::chrono::milliseconds delai) {
    std::error_code derniere = std::make_error_code(std::errc::permission_denied);
    for (int essai = 0; essai < essais; ++essai) {
        std::error_code erreur;
        renommer_une_fois(src, dst, erreur);
        if (!erreur) return dst;
        if (!refus_permission(erreur)) throw fs::filesystem_error("renommage", src, dst, erreur);
        derniere = erreur;
        std::this_thread::sleep_for(delai);
    }
    avertir("pinlet.fichiers", "renommage de " + src.filename().string() + " : abandon après " +
                                   std::to_string(essais) + " essais (" + derniere.message() + ")");
    throw fs::filesystem_error("renommage", src, dst, derniere);
}

void ecrire_atomique(const fs::path& chemin, std::string_view contenu) {
    if (chemin.has_parent_path()) fs::create_directories(chemin.parent_path());
    core::ecrire_atomique(chemin, contenu, [](const fs::path& source, const fs::path& cible) {
        renommer(source, cible);
    });
}

std::optional<std::string> lire_tout(const fs::path& chemin, std::size_t max) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(chemin.string().c_str(), "rb"),
                                                      &std::fclose);
    if (!f) return std::nullopt;
    std::string texte;
    char bloc[16384];
    while (texte.size() < max) {
        std::size_t n = std::fread(bloc, 1, std::min(sizeof bloc, max - texte.size()), f.get());
        texte.append(bloc, n);
        if (n == 0) break;
    }
    // A folder opens fine on Linux but fails at the first read.
    if (std::ferror(f.get())) return std::nullopt;
    return texte;
}

}  // namespace qova::platform
