#pragma once

#include <array>
#include <span>
#include <string_view>

// The AI providers the user can choose: what the factory builds from a code, what the AI tab of
// the settings and the first-run assistant show for it. Plain data kept in the core because
// those readers sit in layers that do not see each other; a new provider starts with one row.
namespace qova::core {

// How a provider is reached.
enum class ProtocoleIA { aucun, openai, anthropic };

// What a missing API key means for a provider.
enum class CleIA {
    requise,     // unusable without one: a chain moves on instead of failing on a refusal
    attendue,    // usually needed, told as missing, but the provider still tries without
    facultative  // a server on this machine needs none
};

struct FournisseurConnu {
    std::string_view code;               // stored in the `ai` section ("none", "openai", ...)
    std::string_view libelle;            // translation key of its name in the settings
    std::string_view aide;               // translation key of its help line (placeholder `app`)
    std::string_view libelle_assistant;  // translation key of its name in the assistant
    int rang_assistant;                  // its place in the assistant's list
    ProtocoleIA protocole;
    std::string_view secret;  // the API key's name in the secret store; empty for none
    CleIA cle;
    // The server used when none is set; the only one when the user gives no address.
    std::string_view adresse;
    bool avec_adresse;  // the user gives the server's address (settings field, chain)
    // Put into an empty address field of the settings: a pattern for the user to complete.
    std::string_view adresse_proposee;
    std::string_view modele;  // the model used when none is set
    // Offered in the settings, the suggestion for an empty model field first.
    std::span<const std::string_view> modeles_suggeres;
};

inline constexpr std::string_view AUCUNE_IA = "none";
// The code of the llama.cpp server the program installs and starts itself.
inline constexpr std::string_view IA_LOCALE = "local";

inline constexpr std::string_view ADRESSE_OPENAI = "https://api.openai.com/v1";
inline constexpr std::string_view ADRESSE_ANTHROPIC = "https://api.anthropic.com";
// A local Ollama server, the usual compatible server on one's own machine.
inline constexpr std::string_view ADRESSE_OLLAMA = "http://127.0.0.1:11434/v1";

namespace modeles {
inline constexpr std::string_view OPENAI[] = {"gpt-4o-mini", "gpt-4o", "gpt-4.1-mini", "gpt-4.1"};
inline constexpr std::string_view ANTHROPIC[] = {"claude-opus-5", "claude-sonnet-5",
                                                 "claude-haiku-4-5"};
inline constexpr std::string_view LOCAL[] = {"qwen2.5-1.5b-instruct-q4_k_m.gguf", "llama3",
                                             "mistral"};
}  // namespace modeles

// In the settings' display order; "none" first.
inline constexpr std::array<FournisseurConnu, 5> FOURNISSEURS{{
    {AUCUNE_IA,
     "ia.aucune",
     "ia.aucune_aide",
     "onb.ia_aucune",
     0,
     ProtocoleIA::aucun,
     "",
     CleIA::facultative,
     "",
     false,
     "",
     "",
     {}},
    {"openai", "ia.openai", "ia.openai_aide", "onb.ia_openai", 2, ProtocoleIA::openai,
     "openai_api_key", CleIA::requise, ADRESSE_OPENAI, false, "", "gpt-4o-mini", modeles::OPENAI},
    {"anthropic", "ia.anthropic", "ia.anthropic_aide", "onb.ia_anthropic", 3,
     ProtocoleIA::anthropic, "anthropic_api_key", CleIA::requise, ADRESSE_ANTHROPIC, false, "",
     "claude-opus-5", modeles::ANTHROPIC},
    {IA_LOCALE, "ia.locale", "ia.locale_aide", "onb.ia_locale", 1, ProtocoleIA::openai,
     "local_api_key", CleIA::facultative, ADRESSE_OLLAMA, true, ADRESSE_OLLAMA, "llama3",
     modeles::LOCAL},
    {"custom",
     "ia.custom",
     "ia.custom_aide",
     "onb.ia_autre",
     4,
     ProtocoleIA::openai,
     "custom_api_key",
     CleIA::attendue,
     ADRESSE_OLLAMA,
     true,
     "https://…/v1",
     "llama3",
     {}},
}};

// The row of `code`, or null for a code no row has.
constexpr const FournisseurConnu* fournisseur_connu(std::string_view code) {
    for (const auto& f : FOURNISSEURS)
        if (f.code == code) return &f;
    return nullptr;
}

}  // namespace qova::core
