#include "ai/fabrique.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ai/anthropic.h"
#include "ai/cascade.h"
#include "ai/ia_locale.h"
#include "ai/openai.h"
#include "core/fournisseurs_ia.h"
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

std::shared_ptr<FournisseurIA> _un_fournisseur(const std::string& genre, const Json& conf,
                                               const LireSecret& lire_secret) {
    const core::FournisseurConnu* f = core::fournisseur_connu(genre);
    if (!f || f->protocole == core::ProtocoleIA::aucun) return std::make_shared<AucuneIA>();
    const Json section = conf.is_object() ? conf : Json::object();
    const std::string model =
        reglage_fournisseur(genre, section, "model").value_or(std::string(f->modele));
    // A provider whose address the user does not give ignores a configured one.
    const std::string adresse =
        (f->avec_adresse ? reglage_fournisseur(genre, section, "base_url") : std::nullopt)
            .value_or(std::string(f->adresse));
    auto cle = lire_secret(std::string(f->secret));
    if (f->protocole == core::ProtocoleIA::anthropic)
        return std::make_shared<IAAnthropic>(cle.value_or(""), model, nullptr, DELAI_REPONSE_S,
                                             adresse);
    return std::make_shared<IACompatibleOpenAI>(adresse, model, std::move(cle),
                                                transport_vers(adresse), DELAI_REPONSE_S,
                                                f->cle == core::CleIA::requise);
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
