#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace qova::core {

// Moves `source` onto `cible`, replacing it.
using Renommage =
    std::function<void(const std::filesystem::path& source, const std::filesystem::path& cible)>;

// Replaces the file `chemin` in one step: `ecrire` fills a new private file beside it, which is
// then renamed onto it. A reader sees the old file or the new one, never a part of it; a crash
// or a failure leaves the old one (and the partial file is removed). The folder must exist, and
// is synced once the name changed: after a power cut, the new file stays. Failures reach the
// caller.
void remplacer_fichier(const std::filesystem::path& chemin,
                       const std::function<void(const std::filesystem::path&)>& ecrire,
                       const Renommage& renommer = {});

// `remplacer_fichier` with `contenu` as the new file's bytes, flushed to the disk before the
// rename. The file is private to the user from its first byte.
void ecrire_atomique(const std::filesystem::path& chemin, std::string_view contenu,
                     const Renommage& renommer = {});

}  // namespace qova::core
