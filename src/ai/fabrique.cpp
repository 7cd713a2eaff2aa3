/*
 * Builds the provider objects the settings ask for, without contacting a server. Each code is
 * looked up in the table of known providers, its model, address and key are resolved, and the
 * table's protocol decides which class is created. Codes that stand for no AI become AucuneIA
 * objects, which a cascade drops when it is constructed.
 */
#include "ai/fabrique.h"

#include "ai/anthropic.h"
#include "ai/cascade.h"
#include "ai/ia_locale.h"
#include "ai/openai.h"
#include "core/fournisseurs_ia.h"
#include "platform/network/reseau.h"

namespace qova::ai {
namespace {

// The local runtime's port gets sentences only while its listener is this user's own: another
// local user could otherwise start a server there first and read what is typed.
Transport transport_vers(const std::string& base_url) {
    // Only an exact match with the local runtime's address gets the guarded transport; other
    // addresses get an empty function.
    if (base_url != IALocale::URL) return nullptr;
    return [](const platform::RequeteHttp& requete, const platform::OptionsHttp& options) {
        // Checked at each request, since the listener can change after the provider is created.
        // ErreurHttp is the type _post_json() converts to IAInjoignable.
        if (!platform::ecoute_de_l_utilisateur(PORT)) throw platform::ErreurHttp("connexion");
        return platform::envoyer(requete, options);
    };
}

}  // namespace

std::shared_ptr<FournisseurIA> _un_fournisseur(const std::string& genre,
                                               const core::Reglages::IA& conf,
                                               const LireSecret& lire_secret) {
    const core::FournisseurConnu* f = core::fournisseur_connu(genre);
    if (!f || f->protocole == core::ProtocoleIA::aucun) return std::make_shared<AucuneIA>();
    const auto reglage = conf.de(genre);
    const std::string model = reglage.model.empty() ? std::string(f->modele) : reglage.model;
    // A provider whose address the user does not give ignores a configured one.
    const std::string adresse =
        f->avec_adresse && !reglage.base_url.empty() ? reglage.base_url : std::string(f->adresse);
    auto cle = lire_secret(std::string(f->secret));
    if (f->protocole == core::ProtocoleIA::anthropic)
        return std::make_shared<IAAnthropic>(cle.value_or(""), model, nullptr, DELAI_REPONSE_S,
                                             adresse);
    return std::make_shared<IACompatibleOpenAI>(adresse, model, std::move(cle),
                                                transport_vers(adresse), DELAI_REPONSE_S,
                                                f->cle == core::CleIA::requise);
}

std::shared_ptr<FournisseurIA> creer_fournisseur(const core::Reglages::IA& conf,
                                                 const LireSecret& lire_secret) {
    const auto codes = conf.codes();
    // front() relies on codes() returning at least one entry. A list that starts with AUCUNE_IA
    // means no AI, even if other codes follow.
    if (codes.front() == core::AUCUNE_IA) return std::make_shared<AucuneIA>();
    // A lone provider is returned unwrapped, so callers see its own nom() instead of "cascade".
    if (codes.size() == 1) return _un_fournisseur(codes.front(), conf, lire_secret);
    std::vector<std::shared_ptr<FournisseurIA>> fournisseurs;
    for (const std::string& code : codes)
        fournisseurs.push_back(_un_fournisseur(code, conf, lire_secret));
    return std::make_shared<IAEnCascade>(std::move(fournisseurs));
}

}  // namespace qova::ai
