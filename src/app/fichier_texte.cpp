/*
 * Reads a file in binary blocks of up to 16 KiB until its end, an error or the size limit, and
 * closes it on each way out.
 */
#include "app/fichier_texte.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qova::app {

std::optional<std::string> lire_tout(const std::filesystem::path& chemin, std::size_t max) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(chemin.string().c_str(), "rb"),
                                                      &std::fclose);
    if (!f) return std::nullopt;
    std::string texte;
    char bloc[16384];
    while (texte.size() < max) {
        std::size_t n = std::fread(bloc, 1, std::min(sizeof bloc, max - texte.size()), f.get());
        texte.append(bloc, n);
        // Zero bytes can mean the end or an error; the ferror check below tells them apart.
        if (n == 0) break;
    }
    // A folder opens fine on Linux but fails at the first read.
    if (std::ferror(f.get())) return std::nullopt;
    return texte;
}

}  // namespace qova::app
