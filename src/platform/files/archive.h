#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/message.h"

namespace qova::platform {

// An archive refused as a whole: a member that would land outside the folder (absolute name,
// "..", a link pointing out), a device or other special file, or more content than allowed.
class ArchiveRefusee : public core::ErreurUtilisateur {
  public:
    explicit ArchiveRefusee(const std::string& detail)
        : core::ErreurUtilisateur(detail, core::Message{"archive.err.refusee"}) {}
};

// Extracts `archive` into the existing folder `dossier`: a zip archive when the name ends in
// ".zip", otherwise a tar archive whatever its compression. Set-uid, set-gid and sticky bits
// are cleared. Stops with ArchiveRefusee at the first hostile member or once the members
// claim more than `taille_max` bytes in all; what was already written stays for the caller
// to remove (it extracts into a folder of its own and renames it into place when complete).
// `nom_accepte`, when given, is asked about each member's name as the archive spells it: a
// name it refuses (a file the caller does not expect) refuses the archive the same way.
using NomAccepte = std::function<bool(const std::string& nom)>;
void extraire_archive(const std::filesystem::path& archive, const std::filesystem::path& dossier,
                      std::uint64_t taille_max, const NomAccepte& nom_accepte = {});

}  // namespace qova::platform
