#pragma once

// Zip archives made by libarchive for the download tests, hostile names included as they stand.
#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

namespace qova::test {

struct Membre {
    std::string nom;
    std::string contenu;  // a link's target when `lien`
    bool lien = false;
};

// A zip made by libarchive, hostile names included as they stand.
inline std::string zip(const std::vector<Membre>& membres) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    std::vector<char> tampon(1 << 22);
    std::size_t taille = 0;
    archive_write_open_memory(a, tampon.data(), tampon.size(), &taille);
    for (const Membre& m : membres) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.nom.c_str());
        if (m.lien) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, m.contenu.c_str());
        } else if (m.nom.ends_with("/")) {
            archive_entry_set_filetype(e, AE_IFDIR);
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_size(e, static_cast<la_int64_t>(m.contenu.size()));
        }
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        if (!m.lien) archive_write_data(a, m.contenu.data(), m.contenu.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return std::string(tampon.data(), taille);
}

}  // namespace qova::test
