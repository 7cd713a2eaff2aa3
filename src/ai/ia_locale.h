#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ai/ia_locale_sources.h"

namespace qova::platform {
class Processus;
}

namespace qova::ai {

// The offline AI on the user's machine: llama.cpp's server running a small Qwen model, both
// downloaded on request into the data folder, checked against their SHA-256 digests, and
// served on a loopback port through the OpenAI-compatible protocol (provider "local").
class IALocale {
  public:
    static constexpr const char* MODELE_NOM = "Qwen2.5 1.5B Instruct (Q4_K_M)";
    static constexpr const char* MODELE_ID = MODELE_FICHIER;
    static constexpr const char* MODELE_LICENCE = "Apache-2.0";
    static constexpr const char* MOTEUR_LICENCE = "llama.cpp (MIT)";
    // In gigabytes; each window writes them in its language.
    static constexpr double TAILLE_TOTALE_GO = 1.1;
    static constexpr double RAM_RECOMMANDEE_GO = 4;
    static constexpr double DISQUE_GO = 1.2;
    static constexpr const char* SOURCE =
        "huggingface.co/Qwen/Qwen2.5-1.5B-Instruct-GGUF, github.com/ggml-org/llama.cpp/releases";
    static constexpr const char* URL = "http://127.0.0.1:18989/v1";

    // Caps that keep a hostile or broken publisher from filling the disk.
    static constexpr std::uint64_t TAILLE_MAX_MOTEUR = 512ull << 20;
    static constexpr std::uint64_t TAILLE_MAX_EXTRAITE = 2ull << 30;
    static constexpr std::uint64_t TAILLE_MAX_MODELE = 4ull << 30;

    // Removes what an installation cut short left: partial downloads and a half-extracted
    // engine. Only while no installation runs in this process.
    void nettoyer_restes() const;

    // The longest a download of this installation may take before it is given up (the
    // dialog says it): the model's, by its listed size, or the engine's, by its cap.
    std::chrono::seconds delai_telechargement() const;

    // Called after every block: step ("moteur" or "modèle"), bytes read, total (0: unknown).
    using Progression =
        std::function<void(const std::string& etape, std::uint64_t lu, std::uint64_t total)>;
    using Annuler = std::function<bool()>;

    // Cheap: touches nothing on disk.
    explicit IALocale(std::filesystem::path data_dir,
                      std::optional<SourcesIALocale> sources = std::nullopt);
    // Stops the server this object started.
    ~IALocale();
    IALocale(const IALocale&) = delete;
    IALocale& operator=(const IALocale&) = delete;

    const std::filesystem::path dossier;
    const std::filesystem::path moteur_dir;
    const std::filesystem::path modele;

    // "win32" on Windows, "linux" elsewhere.
    static std::string plateforme();
    // The server program found below `moteur_dir` (directory links not followed).
    std::optional<std::filesystem::path> executable() const;
    bool installee() const;
    // The server's base address for the port in use (URL with the published sources).
    std::string url() const;

    // Installs what is missing: engine, then model. Blocking. Throws platform::Interruption
    // when `annuler` stopped it, std::runtime_error with a readable French message otherwise.
    // One installation per process at a time.
    void installer(const Progression& progression = {}, const Annuler& annuler = {});
    // Stops the server this object started and removes `dossier`; never fails.
    void supprimer();

    // The server answers its health check with "ok", and it belongs to this user.
    bool en_marche() const;
    // Something accepts connections on the port.
    bool port_occupe() const;
    // Makes sure a server answers, starting one when needed; true when it answers within
    // `attendre_s`. Blocking: background threads only. Failing to start the child throws.
    // Gives up, false, as soon as `arreter` is called meanwhile.
    bool demarrer(double attendre_s = 20.0);
    // Stops the server this object started, if any, and ends any `demarrer` still waiting.
    void arreter();

    // The server's threads for `processeurs` (0: unknown): one less, within 2 to 4.
    static int fils_serveur(unsigned processeurs);
    // The server's command line.
    std::vector<std::string> arguments(const std::filesystem::path& executable) const;

    // Downloads `url` into `dossier`, checked against `sha256`; see platform::telecharger.
    // `taille_attendue`: the size the publisher lists, 0 when unknown.
    std::filesystem::path _telecharger(const std::string& url, const std::string& sha256,
                                       const std::string& etape, std::uint64_t taille_max,
                                       std::uint64_t taille_attendue,
                                       const Progression& progression, const Annuler& annuler);

  private:
    void installer_moteur(const Progression& progression, const Annuler& annuler);
    void installer_modele(const Progression& progression, const Annuler& annuler);

    // The expected digest: the pinned one, else the publisher's.
    std::string empreinte(const std::string& epinglee, const std::string& meta,
                          const std::string& fichier) const;
    // Whether the child this object started is still running; forgets it once ended.
    bool enfant_vivant();

    SourcesIALocale sources_;
    std::mutex verrou_;  // demarrer and arreter, one at a time
    std::unique_ptr<platform::Processus> enfant_;
    // Counts the calls to `arreter`: a start that sees it change stops waiting.
    std::atomic<unsigned> arrets_{0};
};

}  // namespace qova::ai
