/*
 * Sends a reminder's text to the Messages API and turns the answer into a `ReponseIA`, or tests
 * that the service accepts the key and model. Both paths share the headers and the injected
 * transport. A reminder goes through `_post_json`, then `texte_de`, then `_extraire_json`, and its
 * failures leave as `IAInjoignable`. The connection test calls the transport directly, because it
 * needs the status code to choose its message.
 */
#include "ai/anthropic.h"

#include "ai/contexte.h"
#include "ai/extraction.h"

namespace qova::ai {
namespace {

constexpr double TIMEOUT_TEST = 15.0;
constexpr std::size_t TAILLE_TEST_MAX = 100'000;
constexpr int MAX_TOKENS = 2000;

// The text elements of "content" put end to end; a thinking element has no text and is skipped.
std::optional<std::string> texte_de(const Json& reponse) {
    // A malformed shape gives nullopt, while a well-formed array with no text gives an empty
    // string.
    if (!reponse.is_object()) return std::nullopt;
    const auto content = reponse.find("content");
    if (content == reponse.end() || !content->is_array()) return std::nullopt;
    std::string texte;
    for (const Json& element : *content) {
        if (!element.is_object()) return std::nullopt;
        // A "text" element without its text adds nothing, like an element of another kind.
        const auto morceau = element.find("text");
        if (morceau == element.end() || morceau->is_null()) continue;
        if (!morceau->is_string()) return std::nullopt;
        texte += morceau->get<std::string>();
    }
    return texte;
}

// Statuses with a known cause get their own message; others, such as 500, show the code itself.
core::Message message_du_statut(long statut, const std::string& modele) {
    switch (statut) {
        case 401:
            return core::Message{"ia.test.anthropic_invalide"};
        case 403:
            return core::Message{"ia.test.anthropic_droit"};
        case 404:
            return core::Message{"ia.test.anthropic_modele", {{"modele", modele}}};
        default:
            return core::Message{"ia.test.anthropic_http", {{"code", statut}}};
    }
}

}  // namespace

// A prefix match lets a name with a date after it qualify as well.
bool _pensee_adaptative(std::string_view modele) {
    for (const std::string_view prefixe : _EFFORT_ADAPTATIF)
        if (modele.starts_with(prefixe)) return true;
    return false;
}

// An empty transport is replaced by the default one. Trailing slashes are cut from the base
// address because the paths appended to it begin with one.
IAAnthropic::IAAnthropic(std::string api_key_, std::string model_, Transport transport,
                         double timeout_, std::string base_url_)
    : api_key(std::move(api_key_)),
      model(std::move(model_)),
      timeout(timeout_),
      base_url(sans_barres_finales(std::move(base_url_))),
      transport_(transport ? std::move(transport) : transport_par_defaut()) {}

Entetes IAAnthropic::entetes() const {
    return {{"x-api-key", api_key}, {"anthropic-version", "2023-06-01"}};
}

std::optional<ReponseIA> IAAnthropic::analyser_rappel(const std::string& texte,
                                                      std::optional<core::Instant> now) {
    // Checked before anything is built or sent, since the key goes into a header.
    if (!cle_utilisable(api_key)) throw IAInjoignable("clé invalide");
    try {
        Json corps = Json::object();
        corps["model"] = model;
        corps["max_tokens"] = MAX_TOKENS;
        corps["system"] = _contexte(now.value_or(core::maintenant_utc()));
        corps["messages"] = Json::array({{{"role", "user"}, {"content", texte}}});
        // Sent only for the listed model prefixes; other models get a request without this field.
        if (_pensee_adaptative(model)) corps["output_config"] = {{"effort", "low"}};
        const Json reponse =
            _post_json(base_url + "/v1/messages", entetes(), corps, timeout, transport_);
        const auto message = texte_de(reponse);
        // Nullopt means the exchange worked but gave no usable reply, unlike the exception, which
        // means it failed.
        return message ? _extraire_json(*message) : std::nullopt;
    } catch (const IAInjoignable&) {
        // Must come before the general handler, which would replace the specific reason with
        // "inattendu".
        throw;
    } catch (const std::exception&) {
        // Whatever else goes wrong here, the caller keeps the analyser's own result.
        throw IAInjoignable("inattendu");
    }
}

ResultatTest IAAnthropic::tester_connexion() {
    // An empty key is tested first so that it gets its own message rather than the one for an
    // unusable key.
    if (api_key.empty()) return {false, core::Message{"ia.test.anthropic_cle"}};
    if (!cle_utilisable(api_key)) return {false, core::Message{"ia.test.cle_invalide"}};
    Json corps = Json::object();
    corps["model"] = model;
    // One token is enough to prove that the key and model are accepted, and keeps the test cheap.
    corps["max_tokens"] = 1;
    corps["messages"] = Json::array({{{"role", "user"}, {"content", "ping"}}});
    Entetes tous = entetes();
    tous.insert(tous.begin(), {"Content-Type", "application/json"});
    platform::ReponseHttp reponse;
    try {
        // Only the success of the exchange matters: the answer is read up to a cap, unexamined.
        reponse =
            transport_({"POST", base_url + "/v1/messages", tous, en_json(corps)},
                       {.timeout = TIMEOUT_TEST, .taille_max = TAILLE_TEST_MAX, .tronquer = true});
    } catch (const platform::ErreurHttp& erreur) {
        // No HTTP answer came back, so the message carries the kind of transport error as a
        // translation key.
        return {false,
                core::Message{"ia.test.anthropic_inaccessible",
                              {{"raison", core::Valeur::cle("http.err." + erreur.genre())}}}};
    }
    if (reponse.statut >= 200 && reponse.statut < 300)
        return {true, core::Message{"ia.test.anthropic_ok", {{"modele", model}}}};
    // Whatever falls outside 200 to 299 is a failure, redirects included.
    return {false, message_du_statut(reponse.statut, model)};
}

}  // namespace qova::ai
