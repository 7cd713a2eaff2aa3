#include "platform/files/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/processes/bibliotheque_differee.h"

namespace fs = std::filesystem;

namespace qova::platform {
namespace {

// The libarchive functions used here, from the library opened on first use: only installing
// the local AI or a dictation model extracts archives.
struct Archive {
    decltype(&archive_entry_filetype) entry_filetype;
    decltype(&archive_entry_hardlink) entry_hardlink;
    decltype(&archive_entry_pathname) entry_pathname;
    decltype(&archive_entry_pathname_utf8) entry_pathname_utf8;
    decltype(&archive_entry_perm) entry_perm;
    decltype(&archive_entry_set_hardlink) entry_set_hardlink;
    decltype(&archive_entry_set_pathname) entry_set_pathname;
    decltype(&archive_entry_set_perm) entry_set_perm;
    decltype(&archive_entry_size) entry_size;
    decltype(&archive_entry_symlink) entry_symlink;
    decltype(&archive_error_string) error_string;
    decltype(&archive_read_data_block) read_data_block;
    decltype(&archive_read_free) read_free;
    decltype(&archive_read_new) read_new;
    decltype(&archive_read_next_header) read_next_header;
    decltype(&archive_read_open_filename) read_open_filename;
    decltype(&archive_read_support_filter_all) read_support_filter_all;
    decltype(&archive_read_support_format_tar) read_support_format_tar;
    decltype(&archive_read_support_format_zip) read_support_format_zip;
    decltype(&archive_write_close) write_close;
    decltype(&archive_write_data_block) write_data_block;
    decltype(&archive_write_disk_new) write_disk_new;
    decltype(&archive_write_disk_set_options) write_disk_set_options;
    decltype(&archive_write_finish_entry) write_finish_entry;
    decltype(&archive_write_free) write_free;
    decltype(&archive_write_header) write_header;
};

const Archive& lib() {
    static const Archive table = [] {
        static BibliothequeDifferee bib(QOVA_SONAME_ARCHIVE);
        return Archive{
            .entry_filetype = QOVA_FONCTION_DIFFEREE(bib, archive_entry_filetype),
            .entry_hardlink = QOVA_FONCTION_DIFFEREE(bib, archive_entry_hardlink),
            .entry_pathname = QOVA_FONCTION_DIFFEREE(bib, archive_entry_pathname),
            .entry_pathname_utf8 = QOVA_FONCTION_DIFFEREE(bib, archive_entry_pathname_utf8),
            .entry_perm = QOVA_FONCTION_DIFFEREE(bib, archive_entry_perm),
            .entry_set_hardlink = QOVA_FONCTION_DIFFEREE(bib, archive_entry_set_hardlink),
            .entry_set_pathname = QOVA_FONCTION_DIFFEREE(bib, archive_entry_set_pathname),
            .entry_set_perm = QOVA_FONCTION_DIFFEREE(bib, archive_entry_set_perm),
            .entry_size = QOVA_FONCTION_DIFFEREE(bib, archive_entry_size),
            .entry_symlink = QOVA_FONCTION_DIFFEREE(bib, archive_entry_symlink),
            .error_string = QOVA_FONCTION_DIFFEREE(bib, archive_error_string),
            .read_data_block = QOVA_FONCTION_DIFFEREE(bib, archive_read_data_block),
            .read_free = QOVA_FONCTION_DIFFEREE(bib, archive_read_free),
            .read_new = QOVA_FONCTION_DIFFEREE(bib, archive_read_new),
            .read_next_header = QOVA_FONCTION_DIFFEREE(bib, archive_read_next_header),
            .read_open_filename = QOVA_FONCTION_DIFFEREE(bib, archive_read_open_filename),
            .read_support_filter_all = QOVA_FONCTION_DIFFEREE(bib, archive_read_support_filter_all),
            .read_support_format_tar = QOVA_FONCTION_DIFFEREE(bib, archive_read_support_format_tar),
            .read_support_format_zip = QOVA_FONCTION_DIFFEREE(bib, archive_read_support_format_zip),
            .write_close = QOVA_FONCTION_DIFFEREE(bib, archive_write_close),
            .write_data_block = QOVA_FONCTION_DIFFEREE(bib, archive_write_data_block),
            .write_disk_new = QOVA_FONCTION_DIFFEREE(bib, archive_write_disk_new),
            .write_disk_set_options = QOVA_FONCTION_DIFFEREE(bib, archive_write_disk_set_options),
            .write_finish_entry = QOVA_FONCTION_DIFFEREE(bib, archive_write_finish_entry),
            .write_free = QOVA_FONCTION_DIFFEREE(bib, archive_write_free),
            .write_header = QOVA_FONCTION_DIFFEREE(bib, archive_write_header),
        };
    }();
    return table;
}

using Lecteur = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Ecrivain = std::unique_ptr<archive, decltype(&archive_write_free)>;

std::string erreur_de(archive* a) {
    const char* texte = lib().error_string(a);
    return texte != nullptr ? texte : "archive illisible";
}

// How deep below the folder a relative name lands once its "." and ".." are resolved; -1 for
// an empty or absolute name, or one that leaves the folder on the way.
int profondeur(const fs::path& nom) {
    if (nom.empty() || nom.has_root_path()) return -1;
    int niveau = 0;
    for (const fs::path& partie : nom) {
        if (partie == "..") {
            if (--niveau < 0) return -1;
        } else if (partie != "." && !partie.empty()) {
            ++niveau;
        }
    }
    return niveau;
}

bool reste_dedans(const fs::path& nom) {
    return profondeur(nom) >= 0;
}

// A link target read from the link's own folder `dossier_du_lien`. Besides staying below the
// folder as written, it may only climb ("..") before naming anything: "s/.." where an earlier
// or later member makes "s" a link to "." would lead out although it reads as staying inside.
bool cible_sure(const fs::path& dossier_du_lien, const fs::path& cible) {
    if (cible.empty() || cible.has_root_path()) return false;
    bool descendu = false;
    for (const fs::path& partie : cible) {
        if (partie == "..") {
            if (descendu) return false;
        } else if (partie != "." && !partie.empty()) {
            descendu = true;
        }
    }
    return reste_dedans(dossier_du_lien / cible);
}

// The folder a member lands in: "x/" and "x/." are "x" itself, in the top folder.
fs::path dossier_du_membre(const std::string& nom) {
    fs::path normal = fs::path(nom).lexically_normal();
    if (!normal.has_filename()) normal = normal.parent_path();
    return normal.parent_path();
}

// Names as the archive spells them; zip names need the UTF-8 form.
std::string nom_de(archive_entry* membre) {
    const char* nom = lib().entry_pathname_utf8(membre);
    if (nom == nullptr) nom = lib().entry_pathname(membre);
    return nom == nullptr ? std::string() : std::string(nom);
}

// Checks one member and points it into `dossier`.
void preparer(archive_entry* membre, const fs::path& dossier, const NomAccepte& nom_accepte) {
    const std::string nom = nom_de(membre);
    const auto type = lib().entry_filetype(membre);
    // Only a directory may name the folder itself ("./"); a file or link named "." would
    // replace it.
    const int niveau = profondeur(nom);
    if (niveau < 0 || (niveau == 0 && type != AE_IFDIR))
        throw ArchiveRefusee("membre hors du dossier : " + nom);
    if (nom_accepte && !nom_accepte(nom)) throw ArchiveRefusee("membre inattendu : " + nom);
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
        throw ArchiveRefusee("membre spécial : " + nom);
    if (type == AE_IFLNK) {
        const char* cible = lib().entry_symlink(membre);
        // A link is read from its own folder.
        if (cible == nullptr || !cible_sure(dossier_du_membre(nom), cible))
            throw ArchiveRefusee("lien hors du dossier : " + nom);
    }
    if (const char* lien = lib().entry_hardlink(membre)) {
        if (!reste_dedans(lien)) throw ArchiveRefusee("lien hors du dossier : " + nom);
        lib().entry_set_hardlink(membre, (dossier / lien).c_str());
    }
    lib().entry_set_perm(membre, lib().entry_perm(membre) & 0777);
    lib().entry_set_pathname(membre, (dossier / nom).c_str());
}

void copier_contenu(archive* lecteur, archive* ecrivain) {
    const void* bloc = nullptr;
    size_t taille = 0;
    la_int64_t position = 0;
    for (;;) {
        const int r = lib().read_data_block(lecteur, &bloc, &taille, &position);
        if (r == ARCHIVE_EOF) return;
        if (r != ARCHIVE_OK) throw ArchiveRefusee(erreur_de(lecteur));
        if (lib().write_data_block(ecrivain, bloc, taille, position) != ARCHIVE_OK)
            throw std::runtime_error(erreur_de(ecrivain));
    }
}

Lecteur ouvrir(const fs::path& chemin) {
    Lecteur lecteur(lib().read_new(), lib().read_free);
    if (chemin.string().ends_with(".zip")) {
        lib().read_support_format_zip(lecteur.get());
    } else {
        lib().read_support_format_tar(lecteur.get());
        lib().read_support_filter_all(lecteur.get());
    }
    if (lib().read_open_filename(lecteur.get(), chemin.c_str(), 64 * 1024) != ARCHIVE_OK)
        throw ArchiveRefusee(erreur_de(lecteur.get()));
    return lecteur;
}

}  // namespace

void extraire_archive(const fs::path& chemin, const fs::path& dossier_donne,
                      std::uint64_t taille_max, const NomAccepte& nom_accepte) {
    // Resolved once, so that the check against links on the way only sees the members' own.
    const fs::path dossier = fs::canonical(dossier_donne);
    Lecteur lecteur = ouvrir(chemin);
    Ecrivain ecrivain(lib().write_disk_new(), lib().write_free);
    lib().write_disk_set_options(ecrivain.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_TIME);
    std::uint64_t annonce = 0;
    archive_entry* membre = nullptr;
    for (;;) {
        const int r = lib().read_next_header(lecteur.get(), &membre);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) throw ArchiveRefusee(erreur_de(lecteur.get()));
        preparer(membre, dossier, nom_accepte);
        // A sparse member claims its full size: that is what it would take on disk.
        annonce += static_cast<std::uint64_t>(std::max<la_int64_t>(0, lib().entry_size(membre)));
        if (annonce > taille_max) throw ArchiveRefusee("archive trop grande");
        if (lib().write_header(ecrivain.get(), membre) != ARCHIVE_OK)
            throw ArchiveRefusee(erreur_de(ecrivain.get()));
        if (lib().entry_size(membre) > 0) copier_contenu(lecteur.get(), ecrivain.get());
        if (lib().write_finish_entry(ecrivain.get()) != ARCHIVE_OK)
            throw std::runtime_error(erreur_de(ecrivain.get()));
    }
    lib().write_close(ecrivain.get());
}

}  // namespace qova::platform
