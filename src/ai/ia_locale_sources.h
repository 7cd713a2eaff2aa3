#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qova::ai {

// Where the local AI comes from: the llama.cpp release and the Qwen model repository.
inline constexpr const char* LLAMA_BUILD = "b10792";

struct ArchiveMoteur {
    const char* plateforme;  // "linux", "win32"
    const char* fichier;
    int taille_mo;  // nominal, shown only
    // Expected SHA-256, pinned at configure time; empty: the publisher's own is read.
    const char* sha256;
};
extern const std::array<ArchiveMoteur, 2> MOTEURS;

inline constexpr const char* MOTEUR_URL =
    "https://github.com/ggml-org/llama.cpp/releases/download/b10792/";
// The release's description, which lists each file with its SHA-256 digest.
inline constexpr const char* MOTEUR_META =
    "https://api.github.com/repos/ggml-org/llama.cpp/releases/tags/b10792";
inline constexpr const char* MODELE_FICHIER = "qwen2.5-1.5b-instruct-q4_k_m.gguf";
inline constexpr const char* MODELE_URL =
    "https://huggingface.co/Qwen/Qwen2.5-1.5B-Instruct-GGUF/resolve/main/"
    "qwen2.5-1.5b-instruct-q4_k_m.gguf";
// The repository's file list, which gives each large file's SHA-256 digest.
inline constexpr const char* MODELE_META =
    "https://huggingface.co/api/models/Qwen/Qwen2.5-1.5B-Instruct-GGUF/tree/main";
extern const char* const MODELE_SHA256;
inline constexpr std::uint64_t MODELE_TAILLE = 1117320736;
inline constexpr int PORT = 18989;

// The addresses and expected digests one runtime uses. The published ones by default; tests
// give their own loopback publisher, never a sentence or a remote answer.
struct SourcesIALocale {
    std::string moteur_url = MOTEUR_URL;
    std::string moteur_meta = MOTEUR_META;
    std::string moteur_sha256;  // pinned digest of this platform's archive, or empty
    std::string modele_url = MODELE_URL;
    std::string modele_meta = MODELE_META;
    std::string modele_sha256 = MODELE_SHA256;
    // The model's size as listed: its download stops there (0: unknown, the cap applies).
    std::uint64_t modele_taille = MODELE_TAILLE;
    int port = PORT;
    std::string fichier_ca;  // certificate authorities to trust instead of the system's

    // The published sources for `plateforme` ("linux", "win32").
    static SourcesIALocale publiees(const std::string& plateforme);
};

// For the tests of the whole program only: when the environment variable
// QOVA_IA_LOCALE_SOURCES names a file, the sources it holds (a JSON object with the fields of
// SourcesIALocale; a field left out keeps its published value); otherwise none. Throws
// std::runtime_error when that file cannot be read.
std::optional<SourcesIALocale> sources_d_essai(const std::string& plateforme);

// The archive of `plateforme`; absent for an unknown key.
std::optional<ArchiveMoteur> moteur_de(const std::string& plateforme);

// The SHA-256 the publisher lists for `fichier`: in a release description ("assets", each
// with "name" and "digest" "sha256:<hex>"), or in a repository file list (entries with "path"
// and "lfs" {"oid": <hex>}). Throws std::runtime_error "empreinte introuvable (<fichier>)"
// when the list cannot be read or does not give a well-formed digest for that file.
std::string empreinte_publiee(const std::string& adresse, const std::string& fichier,
                              const std::string& fichier_ca = {});

}  // namespace qova::ai
