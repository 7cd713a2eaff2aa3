#pragma once

// Archives and digests for the download tests, made by libarchive and OpenSSL.
#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace qova::test {

inline std::string sha256_hex(const std::string& octets) {
    unsigned char brut[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(octets.data(), octets.size(), brut, &n, EVP_sha256(), nullptr);
    std::string texte;
    for (unsigned i = 0; i < n; ++i) texte += fmt::format("{:02x}", brut[i]);
    return texte;
}

// One member of a test archive: a file, a directory, a symbolic link or a device.
struct Membre {
    std::string nom;
    std::string contenu;
    unsigned type = AE_IFREG;
    unsigned mode = 0644;
    std::string lien;               // target of a link
    std::int64_t taille_dite = -1;  // a size claimed beyond the content (sparse member)
};

// `membres` written by libarchive in the format `preparer` sets, hostile names as they stand.
inline std::string ecrire_archive(const std::vector<Membre>& membres, void (*preparer)(archive*)) {
    std::vector<char> tampon(64 << 20);
    std::size_t utilise = 0;
    archive* a = archive_write_new();
    preparer(a);
    archive_write_open_memory(a, tampon.data(), tampon.size(), &utilise);
    for (const Membre& m : membres) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.nom.c_str());
        archive_entry_set_filetype(e, m.type);
        archive_entry_set_perm(e, m.mode);
        if (!m.lien.empty()) archive_entry_set_symlink(e, m.lien.c_str());
        if (m.type == AE_IFCHR) archive_entry_set_rdev(e, makedev(1, 3));
        if (m.taille_dite >= 0) {
            archive_entry_set_size(e, m.taille_dite);
            archive_entry_sparse_add_entry(e, 0, static_cast<la_int64_t>(m.contenu.size()));
        } else {
            archive_entry_set_size(e, static_cast<la_int64_t>(m.contenu.size()));
        }
        archive_write_header(a, e);
        if (!m.contenu.empty()) archive_write_data(a, m.contenu.data(), m.contenu.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return std::string(tampon.data(), utilise);
}

// A gzip-compressed tar archive (pax format, which keeps sparse maps) of `membres`.
inline std::string archive_tar_gz(const std::vector<Membre>& membres) {
    return ecrire_archive(membres, [](archive* a) {
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    });
}

inline std::string archive_zip(const std::vector<Membre>& membres) {
    return ecrire_archive(membres, [](archive* a) { archive_write_set_format_zip(a); });
}

}  // namespace qova::test
