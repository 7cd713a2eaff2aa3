#include "ai/fabrique.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ai/anthropic.h"
#include "ai/cascade.h"
#include "ai/ia_locale.h"
#include "ai/openai.h"
#include "platform/reseau.h"

namespace qova::ai {
namespace {

// A text entry of an object; absent when missing, not text, or empty.
std::optional<std::string> texte(const Json& section, const char* cle) {
    if (!section.is_object()) return std::nullopt;
    const auto it = section.find(cle);
    if (it == section.end() || !it->is_string() || it->get<std::string>().empty())
        return std::nullopt;
    return it->get<std::string>();
}

// The value of `provider` as text; "none" when missing.
std::string premier_code(const Json& conf) {
    if (!conf.is_object() || !conf.contains("provider")) return "none";
    return en_texte(conf["provider"]);
}

// The local runtime's port gets sentences only while its listener is this user's own: another
// local user could otherwise start a server there first and read what is typed.
Transport transport_vers(const std::string& base_url) {
    if (base_url != IALocale::URL) return nullptr;
    return [](const platform::RequeteHttp& requete, const platform::OptionsHttp& options) {
        if (!platform::ecoute_de_l_utilisateur(PORT)) throw platform::ErreurHttp("connexion");
        return platform::envoyer(requete, options);
    };
}

}  // namespace

std::vector<std::string> codes_fournisseurs(const Json& conf) {
    std::vector<std::string> codes{premier_code(conf)};
    const auto fallback = conf.find("fallback");
    if (fallback == conf.end() || !fallback->is_array()) return codes;
    for (const Json& entree : *fallback) {
        if (!entree.is_string()) continue;
        const std::string code = entree.get<std::string>();
        if (code != "none" && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    return codes;
}

std::optional<std::string> reglage_fournisseur(const std::string& genre, const Json& conf,
                                               const char* cle) {
    const auto propre = conf.find(genre);
    if (propre != conf.end())
        if (auto valeur = texte(*propre, cle)) return valeur;
    if (premier_code(conf) == genre) return texte(conf, cle);
    return std::nullopt;
}

const std::vector<ModelesSuggeres> MODELES_SUGGERES = {
    {"openai", {"gpt-4o-mini", "gpt-4o", "gpt-4.1-mini", "gpt-4.1"}},
    {"anthropic", {"claude-opus-5", "claude-sonnet-5", "claude-haiku-4-5"}},
    {"local", {"qwen2.5-1.5b-instruct-q4_k_m.gguf", "llama3", "mistral"}},
    {"custom", {}},
};

std::shared_ptr<FournisseurIA> _un_fournisseur(const std::string& genre, const Json& conf,
                                               const LireSecret& lire_secret) {
    const Json section = conf.is_object() ? conf : Json::object();
    const auto model = reglage_fournisseur(genre, section, "model");
    if (genre == "openai")
        return std::make_shared<IACompatibleOpenAI>(OPENAI_URL, model.value_or("gpt-4o-mini"),
                                                    lire_secret("openai_api_key"), nullptr, 30.0,
                                                    true);
    if (genre == "anthropic")
        return std::make_shared<IAAnthropic>(lire_secret("anthropic_api_key").value_or(""),
                                             model.value_or("claude-opus-5"));
    if (genre == "local" || genre == "custom") {
        const auto base_url = reglage_fournisseur(genre, section, "base_url").value_or(OLLAMA_URL);
        return std::make_shared<IACompatibleOpenAI>(base_url, model.value_or("llama3"),
                                                    lire_secret(genre + "_api_key"),
                                                    transport_vers(base_url));
    }
    return std::make_shared<AucuneIA>();
}

std::shared_ptr<FournisseurIA> creer_fournisseur(const Json& conf, const LireSecret& lire_secret) {
    const Json section = conf.is_object() ? conf : Json::object();
    const auto codes = codes_fournisseurs(section);
    if (codes.front() == "none") return std::make_shared<AucuneIA>();
    if (codes.size() == 1) return _un_fournisseur(codes.front(), section, lire_secret);
    std::vector<std::shared_ptr<FournisseurIA>> fournisseurs;
    for (const std::string& code : codes)
        fournisseurs.push_back(_un_fournisseur(code, section, lire_secret));
    return std::make_shared<IAEnCascade>(std::move(fournisseurs));
}

}  // namespace qova::ai
