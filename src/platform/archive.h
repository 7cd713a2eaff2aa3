#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qova::platform {

// An archive refused before anything was written: a member with a dangerous name ("..",
// absolute, backslash), a link, a device or special bits, a name the caller does not accept,
// no member at all, or more content than allowed.
class ArchiveRefusee : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct OptionsArchive {
    // Whether a member's name (UTF-8, as stored) belongs to what the caller expects.
    std::function<bool(const std::string&)> nom_accepte = [](const std::string&) { return true; };
    std::uint64_t taille_max = 1ull << 30;  // bytes of extracted content, all members together
    std::size_t membres_max = 100000;
};

// The names of an archive's members (zip or gzip-compressed tar), after checking every member
// as said above. Throws ArchiveRefusee, or std::runtime_error for an unreadable archive.
std::vector<std::string> verifier_archive(const std::filesystem::path& archive,
                                          const OptionsArchive& options = {});

// Checks the archive, then extracts its regular files and folders under `dossier`, which must
// exist. Only the checked members are ever written, never outside `dossier`. Throws as
// `verifier_archive`, or std::runtime_error when writing fails.
void extraire_archive(const std::filesystem::path& archive, const std::filesystem::path& dossier,
                      const OptionsArchive& options = {});

}  // namespace qova::platform
