/*
 * Lists or extracts zip and tar archives through libarchive, refusing those that break the
 * built-in rules or the caller's options. Extraction reads the archive twice: a first pass checks
 * every member before anything is written, then the file is opened again and each member is
 * checked once more and copied. Both passes share verifier_membre, and the library's handles sit
 * in unique_ptr so that a throw at any step frees them.
 */
#include "platform/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <memory>
#include <sstream>

#ifndef _WIN32
#include <locale.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace qova::platform {
namespace {

using Lecteur = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Ecrivain = std::unique_ptr<archive, decltype(&archive_write_free)>;

#ifndef _WIN32
// Zip names come back empty under the "C" locale: this thread reads them as UTF-8 meanwhile.
class LocaleUtf8 {
  public:
    // When the locale cannot be created, locale_ is null and the thread keeps the one it had.
    LocaleUtf8() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        if (locale_) precedente_ = uselocale(locale_);
    }
    ~LocaleUtf8() {
        if (!locale_) return;
        // The earlier locale must be back in place first: freeing one still in use is undefined.
        uselocale(precedente_);
        freelocale(locale_);
    }
    LocaleUtf8(const LocaleUtf8&) = delete;
    LocaleUtf8& operator=(const LocaleUtf8&) = delete;

  private:
    locale_t locale_;
    locale_t precedente_ = LC_GLOBAL_LOCALE;
};
#else
struct LocaleUtf8 {};
#endif

[[noreturn]] void illisible(archive* a) {
    const char* message = archive_error_string(a);
    throw std::runtime_error(std::string("archive illisible : ") + (message ? message : "?"));
}

Lecteur ouvrir(const fs::path& chemin) {
    Lecteur a(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_filter_gzip(a.get());
    if (archive_read_open_filename(a.get(), chemin.string().c_str(), 65536) != ARCHIVE_OK)
        illisible(a.get());
    return a;
}

// The next member, or null at the end.
archive_entry* suivant(archive* a) {
    archive_entry* membre = nullptr;
    const int code = archive_read_next_header(a, &membre);
    if (code == ARCHIVE_EOF) return nullptr;
    // Libarchive's codes go down as severity rises. ARCHIVE_WARN itself passes, since the entry is
    // still usable; anything lower stops the reading.
    if (code < ARCHIVE_WARN) illisible(a);
    return membre;
}

// ".." is matched as a whole component: "a/../b" is refused while "a..b" passes. Refusing colons
// also rules out drive prefixes such as "C:".
bool nom_dangereux(const std::string& nom) {
    if (nom.empty() || nom.front() == '/' || nom.find('\\') != std::string::npos ||
        nom.find(':') != std::string::npos)
        return true;
    std::istringstream parties(nom);
    for (std::string partie; std::getline(parties, partie, '/');)
        if (partie == "..") return true;
    return false;
}

// Checks one member; returns its name. `total` adds the announced sizes.
std::string verifier_membre(archive_entry* membre, const OptionsArchive& options,
                            std::uint64_t& total) {
    const char* brut = archive_entry_pathname_utf8(membre);
    // The UTF-8 form is null when the name cannot be converted, so the raw name is tried next.
    // With neither, the name is empty and is refused below.
    if (!brut) brut = archive_entry_pathname(membre);
    const std::string nom = brut ? brut : "";
    const auto refuser = [&](const char* raison) {
        throw ArchiveRefusee(std::string("membre refusé (") + raison + ") : " + nom);
    };
    if (nom_dangereux(nom)) refuser("nom");
    const auto type = archive_entry_filetype(membre);
    if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(membre) ||
        archive_entry_symlink(membre))
        refuser("type");
#ifndef _WIN32
    if (archive_entry_perm(membre) & (S_ISUID | S_ISGID | S_ISVTX)) refuser("droits");
#endif
    if (!options.nom_accepte(nom)) refuser("inattendu");
    if (archive_entry_size_is_set(membre) && archive_entry_size(membre) > 0)
        total += static_cast<std::uint64_t>(archive_entry_size(membre));
    // The total runs across members: under the default limit of 1 GiB, two members of 600 MiB each
    // pass one by one, but the second is refused here. A size may be unannounced, which is why
    // copier also counts the real bytes.
    if (total > options.taille_max) refuser("taille");
    return nom;
}

// Copies one member's content, counting it against the limit.
void copier(archive* lecteur, archive* ecrivain, const OptionsArchive& options,
            std::uint64_t& ecrit) {
    const void* bloc = nullptr;
    std::size_t taille = 0;
    la_int64_t position = 0;
    for (;;) {
        const int code = archive_read_data_block(lecteur, &bloc, &taille, &position);
        if (code == ARCHIVE_EOF) return;
        if (code < ARCHIVE_WARN) illisible(lecteur);
        // Counted before the write, so the block that crosses the limit never reaches the disk.
        ecrit += taille;
        if (ecrit > options.taille_max) throw ArchiveRefusee("archive refusée (taille)");
        if (archive_write_data_block(ecrivain, bloc, taille, position) < ARCHIVE_WARN)
            illisible(ecrivain);
    }
}

}  // namespace

std::vector<std::string> verifier_archive(const fs::path& chemin, const OptionsArchive& options) {
    [[maybe_unused]] LocaleUtf8 locale;
    Lecteur a = ouvrir(chemin);
    std::vector<std::string> noms;
    std::uint64_t total = 0;
    while (archive_entry* membre = suivant(a.get())) {
        noms.push_back(verifier_membre(membre, options, total));
        if (noms.size() > options.membres_max) throw ArchiveRefusee("archive refusée (membres)");
        archive_read_data_skip(a.get());
    }
    if (noms.empty()) throw ArchiveRefusee("archive vide");
    return noms;
}

void extraire_archive(const fs::path& chemin, const fs::path& dossier,
                      const OptionsArchive& options) {
    verifier_archive(chemin, options);
    [[maybe_unused]] LocaleUtf8 locale;
    Lecteur a = ouvrir(chemin);
    Ecrivain disque(archive_write_disk_new(), archive_write_free);
    // Members are written under an absolute destination of ours, their own names having
    // been checked relative and free of "..": the library still refuses ".." and links.
    archive_write_disk_set_options(
        disque.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    // Symbolic links in the destination's own path are resolved here, because
    // ARCHIVE_EXTRACT_SECURE_SYMLINKS would otherwise refuse to write through them.
    const fs::path racine = fs::weakly_canonical(fs::absolute(dossier));
    // Two separate counters, for announced and for copied bytes: a shared one would count each
    // member twice.
    std::uint64_t annonce = 0, ecrit = 0;
    while (archive_entry* membre = suivant(a.get())) {
        // Checked again as written: what lands on disk is exactly what was checked.
        const std::string nom = verifier_membre(membre, options, annonce);
        const fs::path cible = racine / fs::u8path(nom);
        archive_entry_copy_pathname(membre, cible.string().c_str());
        const bool est_dossier = archive_entry_filetype(membre) == AE_IFDIR;
        // Modes stored in the archive are replaced: the owner alone gets access, and folders need
        // the execute bit to be entered.
        archive_entry_set_perm(membre, est_dossier ? 0700 : 0600);
        if (archive_write_header(disque.get(), membre) < ARCHIVE_WARN) illisible(disque.get());
        if (!est_dossier) copier(a.get(), disque.get(), options, ecrit);
        if (archive_write_finish_entry(disque.get()) < ARCHIVE_WARN) illisible(disque.get());
    }
    // Closed explicitly so that a late failure is reported; the deleter ignores the result of its
    // own call.
    if (archive_write_close(disque.get()) != ARCHIVE_OK) illisible(disque.get());
}

}  // namespace qova::platform
