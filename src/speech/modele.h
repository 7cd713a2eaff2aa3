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
// The model's publisher lists no SHA-256 of its own: without a pinned value the archive comes
// only over HTTPS from the publisher's own site, its members are still checked, and the
// digest received is logged and kept beside the model so that the user can compare it.
extern const char* const MODELE_SHA256;

// What a download of 41 MB never needs more than, compressed and extracted.
inline constexpr std::uint64_t ARCHIVE_MAX = 512ull << 20;
inline constexpr std::uint64_t EXTRAIT_MAX = 1ull << 30;

std::filesystem::path chemin_modele(const std::filesystem::path& data_dir);
bool modele_present(const std::filesystem::path& data_dir);
// The SHA-256 of the archive the installed model came from; empty when unknown.
std::string empreinte_modele(const std::filesystem::path& data_dir);
// Whether a download is running in this process (dictation waits for it to end).
bool modele_en_telechargement();

// Called with the bytes read so far and the announced total (0 when unknown).
using Progression = std::function<void(std::uint64_t lu, std::uint64_t total)>;

// Downloads the model archive, checks its digest (when one is given) and its members, and
// installs the model folder under data_dir/"modeles": extracted into a temporary sibling
// first, then renamed into place, so an interrupted install never shows a half model. The
// archive is deleted whatever happens. Blocking. Raises TelechargementAnnule when `annuler`
// answers true, ErreurModele for a received file that fails a check (a different digest:
// "modele.err.empreinte"; a foreign or hostile archive) or a second download while one runs,
// std::invalid_argument for a malformed digest or, without one, an address that is not HTTPS
// (before any request), and std::runtime_error for network and disk failures.
// `fichier_ca`: certificate authorities to trust instead of the system's (tests).
std::filesystem::path telecharger_modele(const std::filesystem::path& data_dir,
                                         const Progression& progression = {},
                                         const std::string& url = MODELE_URL,
                                         const std::string& sha256 = MODELE_SHA256,
                                         const std::function<bool()>& annuler = {},
                                         const std::string& fichier_ca = {});

// Removes what a download killed midway left in data_dir/"modeles" (its archive, its
// extraction folder). Call at start, before any download of this run.
void nettoyer_telechargements(const std::filesystem::path& data_dir);

// Removes the installed model folder and its digest, ignoring failures.
void supprimer_modele(const std::filesystem::path& data_dir);

}  // namespace qova::speech
