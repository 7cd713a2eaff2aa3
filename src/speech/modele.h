#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace qova::speech {

// The French speech model the Vosk engine uses by default; also the archive's top folder
// and the installed folder's name.
inline constexpr const char* MODELE_NOM = "vosk-model-small-fr-0.22";
inline constexpr const char* MODELE_URL =
    "https://alphacephei.com/vosk/models/vosk-model-small-fr-0.22.zip";
inline constexpr int MODELE_TAILLE_MO = 41;
// The expected SHA-256 of the archive, pinned at configure time (-DQOVA_SHA256_VOIX=<hex>).
// The model's publisher lists no SHA-256 of its own to read at install time, so without a
// pinned value the download is refused: nothing is installed unchecked.
extern const char* const MODELE_SHA256;

// What a download of 41 MB never needs more than, compressed and extracted.
inline constexpr std::uint64_t ARCHIVE_MAX = 512ull << 20;
inline constexpr std::uint64_t EXTRAIT_MAX = 1ull << 30;

std::filesystem::path chemin_modele(const std::filesystem::path& data_dir);
bool modele_present(const std::filesystem::path& data_dir);
// Whether a download is running in this process (dictation waits for it to end).
bool modele_en_telechargement();

// Called with the bytes read so far and the announced total (0 when unknown).
using Progression = std::function<void(std::uint64_t lu, std::uint64_t total)>;

// Downloads the model archive, checks its digest and its members, and installs the model
// folder under data_dir/"modeles": extracted into a temporary sibling first, then renamed
// into place, so an interrupted install never shows a half model. The archive is deleted
// whatever happens. Blocking. Raises TelechargementAnnule when `annuler` answers true,
// ErreurModele for a missing, malformed or different digest ("modele.err.empreinte", asked
// before any request when missing or malformed), a foreign or hostile archive or a second
// download while one runs, and std::runtime_error for network and disk failures.
std::filesystem::path telecharger_modele(const std::filesystem::path& data_dir,
                                         const Progression& progression = {},
                                         const std::string& url = MODELE_URL,
                                         const std::string& sha256 = MODELE_SHA256,
                                         const std::function<bool()>& annuler = {});

// Removes the installed model folder, ignoring failures.
void supprimer_modele(const std::filesystem::path& data_dir);

}  // namespace qova::speech
