/*
 * Carries JSON over HTTP through a transport that the caller passes in. The POST path turns a
 * transport failure, a bad status or unreadable JSON into one exception type, the one a cascade
 * catches before trying its next provider. The GET path hands the status back instead and lets the
 * other failures through.
 */
#include "ai/echange.h"

#include <strings.h>

#include "ai/fournisseur.h"
#include "core/json_borne.h"

namespace qova::ai {
namespace {

bool reussi(long statut) {
    return statut >= 200 && statut < 300;
}

Entetes avec_type_json(const Entetes& entetes) {
    Entetes tous{{"Content-Type", "application/json"}};
    for (const auto& entete : entetes) {
        // Names are compared without case, so a caller's "content-type" overwrites the default
        // instead of being sent beside it. A name repeated in `entetes` keeps its last value.
        auto meme = std::find_if(tous.begin(), tous.end(), [&](const auto& e) {
            return strcasecmp(e.first.c_str(), entete.first.c_str()) == 0;
        });
        if (meme != tous.end())
            meme->second = entete.second;
        else
            tous.push_back(entete);
    }
    return tous;
}

}  // namespace

Transport transport_par_defaut() {
    return [](const platform::RequeteHttp& requete, const platform::OptionsHttp& options) {
        return platform::envoyer(requete, options);
    };
}

std::string sans_barres_finales(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string en_texte(const Json& valeur) {
    return valeur.is_string() ? valeur.get<std::string>() : valeur.dump();
}

std::string en_json(const Json& corps) {
    return corps.dump(-1, ' ', true, Json::error_handler_t::replace);
}

bool cle_utilisable(std::string_view cle) {
    // Read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be negative and fall
    // below 0x20. An empty key passes.
    for (const unsigned char c : cle)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

Json _post_json(const std::string& url, const Entetes& entetes, const Json& corps, double timeout,
                const Transport& transport) {
    platform::RequeteHttp requete{"POST", url, avec_type_json(entetes), en_json(corps)};
    platform::ReponseHttp reponse;
    try {
        reponse = transport(requete, {.timeout = timeout, .taille_max = TAILLE_REPONSE_MAX});
    } catch (const platform::ErreurHttp& erreur) {
        throw IAInjoignable(erreur.genre());
    }
    if (!reussi(reponse.statut)) throw IAInjoignable("http " + std::to_string(reponse.statut));
    try {
        return core::lire_json(reponse.corps);
    } catch (const std::exception&) {
        throw IAInjoignable("json");
    }
}

std::pair<long, Json> _get_json(const std::string& url, const Entetes& entetes, double timeout,
                                const Transport& transport) {
    const auto reponse = transport({"GET", url, entetes, ""},
                                   {.timeout = timeout, .taille_max = TAILLE_REPONSE_MAX});
    // The body of a non-2xx answer is not parsed, so an HTML error page still yields its status
    // and not a JSON exception.
    if (!reussi(reponse.statut)) return {reponse.statut, Json::object()};
    if (reponse.corps.empty()) return {reponse.statut, Json::object()};
    return {reponse.statut, core::lire_json(reponse.corps)};
}

}  // namespace qova::ai
