// Archive member names and links: the input is either an archive as it is, or, more often, the
// list of members of a tar or zip archive built here ("<type><name>\t<link or content>" per
// line, type f, d, l or h). Whatever extraction does with it, nothing may land outside the
// folder and no link may lead out of it.
#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outils.h"
#include "platform/files/archive.h"

namespace {

namespace fs = std::filesystem;

// Type is the raw first byte of a line, kept unchecked. `suite` holds the link target or the
// content, depending on that type.
struct Membre {
    char type;
    std::string nom, suite;
};

// Reads one member per line, passing over empty lines. For instance "l../x\t/etc" gives type l,
// name "../x" and suite "/etc".
std::vector<Membre> membres(std::string_view texte) {
    std::vector<Membre> liste;
    while (!texte.empty()) {
        const auto fin = texte.find('\n');
        std::string_view ligne = texte.substr(0, fin);
        // Without a last newline `fin` is npos, and `fin + 1` would wrap to 0 and read the same
        // text again without end.
        texte = fin == std::string_view::npos ? std::string_view() : texte.substr(fin + 1);
        if (ligne.empty()) continue;
        const auto tab = ligne.find('\t');
        // The name starts at index 1, so its length is `tab - 1`: in "fab\tc" the tab is at 3 and
        // the name is the two bytes "ab".
        const auto nom = ligne.substr(1, tab == std::string_view::npos ? tab : tab - 1);
        const auto suite =
            tab == std::string_view::npos ? std::string_view() : ligne.substr(tab + 1);
        liste.push_back({ligne[0], std::string(nom), std::string(suite)});
    }
    return liste;
}

// Names and links pass as C strings, so a NUL byte in the input ends them early.
void construire(const fs::path& chemin, const std::vector<Membre>& liste, bool zip) {
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(),
                                                              archive_write_free);
    zip ? archive_write_set_format_zip(a.get()) : archive_write_set_format_pax(a.get());
    archive_write_open_filename(a.get(), chemin.c_str());
    for (const auto& m : liste) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(),
                                                                        archive_entry_free);
        archive_entry_set_pathname(e.get(), m.nom.c_str());
        // The set-user-ID, set-group-ID and sticky bits are set on top of rwxr-xr-x, so extraction
        // meets them too.
        archive_entry_set_perm(e.get(), 07755);
        if (m.type == 'd') {
            archive_entry_set_filetype(e.get(), AE_IFDIR);
        } else if (m.type == 'l') {
            archive_entry_set_filetype(e.get(), AE_IFLNK);
            archive_entry_set_symlink(e.get(), m.suite.c_str());
        } else if (m.type == 'h') {
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_hardlink(e.get(), m.suite.c_str());
        } else {
            archive_entry_set_filetype(e.get(), AE_IFREG);
            // The size goes into the header, so it must be set before the header is written.
            archive_entry_set_size(e.get(), static_cast<la_int64_t>(m.suite.size()));
        }
        // A member the format refuses is dropped, and the rest of the list still goes in.
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK) continue;
        if (m.type == 'f') archive_write_data(a.get(), m.suite.data(), m.suite.size());
    }
    // Closing writes the end of the archive, which the caller reads as soon as this returns.
    archive_write_close(a.get());
}

// Compares names only, so the caller must resolve links first. Against "/r/sortie", "/r/x" becomes
// "../x" and is outside, while "/r/sortie/a" becomes "a" and is inside.
bool dedans(const fs::path& chemin, const fs::path& dossier) {
    const auto rel = chemin.lexically_relative(dossier);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

// The first byte picks the form: r for raw archive bytes, z for a zip built from the list,
// anything else for a tar.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    if (entree.empty()) return 0;
    const fs::path& travail = fuzz::dossier_de_travail();
    // Leftovers of the previous input would be blamed on this one.
    fs::remove_all(travail / "archive");
    fs::create_directories(travail / "archive" / "sortie");
    // Canonical, because link targets are resolved below: a temporary folder itself reached
    // through a link would make inside targets look outside.
    const fs::path racine = fs::canonical(travail / "archive");
    const fs::path sortie = racine / "sortie";
    const bool zip = entree[0] == 'z';
    const fs::path chemin = racine / (zip ? "a.zip" : "a.tar");
    if (entree[0] == 'r')
        fuzz::ecrire_fichier(chemin, entree.substr(1));
    else
        construire(chemin, membres(entree.substr(1)), zip);

    try {
        platform::extraire_archive(chemin, sortie, 1 << 20);
    } catch (const std::exception&) {
        // Refused or broken: what was written before must still be inside.
    }
    for (const auto& e : fs::directory_iterator(racine))
        fuzz::exiger(e.path() == sortie || e.path() == chemin, "rien à côté du dossier", entree);
    fuzz::exiger(fs::is_directory(sortie), "le dossier reste un dossier", entree);
    // The one file outside that a hard link could reach.
    fuzz::exiger(fs::hard_link_count(chemin) == 1, "aucun lien dur vers l'archive", entree);
    // The iterator doesn't enter linked folders by default, so each link is examined as an entry
    // in its own right.
    for (const auto& e : fs::recursive_directory_iterator(sortie)) {
        if (!e.is_symlink()) continue;
        std::error_code erreur;
        const auto cible = fs::weakly_canonical(e.path(), erreur);
        fuzz::exiger(erreur || dedans(cible, sortie), "lien resté dedans", entree);
    }
    return 0;
}
