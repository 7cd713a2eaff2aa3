/*
 * Has a sentence analysed by a chat-completions server, and tests the connection to it. For an
 * analysis, the context and the sentence are posted, contenu digs the reply's text out and
 * _extraire_json reads it. For a test, the served models are fetched and juger_modeles looks for
 * the configured one. Both paths check the key's form before any exchange and share transport_. An
 * analysis fails by throwing IAInjoignable or returning nothing, a test by a ResultatTest holding
 * a message key.
 */
#include "ai/openai.h"

#include <algorithm>
#include <vector>

#include "ai/contexte.h"
#include "ai/extraction.h"

namespace qova::ai {
namespace {

constexpr double TIMEOUT_TEST = 12.0;
constexpr std::size_t MODELES_NOMMES = 6;

// The served models' identifiers: "data" of an object, or the answer itself when it is a list.
std::vector<std::string> identifiants(const Json& reponse) {
    // Points into `reponse` rather than copying it; null stands for an object without "data" and
    // gives an empty result below.
    const Json* liste = &reponse;
    if (reponse.is_object()) {
        const auto data = reponse.find("data");
        liste = data != reponse.end() ? &*data : nullptr;
    }
    std::vector<std::string> ids;
    if (liste == nullptr || !liste->is_array()) return ids;
    for (const Json& element : *liste) {
        if (!element.is_object()) continue;
        const auto id = element.find("id");
        if (id == element.end() || id->is_null()) continue;
        ids.push_back(en_texte(*id));
    }
    return ids;
}

// A llama.cpp server reports the model file's path: its last part is a name too.
std::vector<std::string> noms_compares(const std::vector<std::string>& ids) {
    // The full identifiers stay and the short names are added after them: "/models/a.gguf" also
    // gives "a.gguf". Both kinds of slash count, since the path may come from Windows.
    std::vector<std::string> noms = ids;
    for (const std::string& id : ids) {
        const auto separateur = id.find_last_of("/\\");
        if (separateur != std::string::npos) noms.push_back(id.substr(separateur + 1));
    }
    return noms;
}

// Stops at MODELES_NOMMES names so that a server with a long list does not flood the message.
std::string premiers(const std::vector<std::string>& ids) {
    std::string liste;
    for (std::size_t i = 0; i < std::min(ids.size(), MODELES_NOMMES); ++i)
        liste += (i ? ", " : "") + ids[i];
    return liste;
}

// "choices"[0]."message"."content" when every step has the right type.
std::optional<std::string> contenu(const Json& reponse) {
    // Each type is checked before the next access, so an answer of another shape gives nothing
    // instead of an exception, which analyser_rappel would report as an unreachable AI.
    if (!reponse.is_object()) return std::nullopt;
    const auto choices = reponse.find("choices");
    if (choices == reponse.end() || !choices->is_array() || choices->empty()) return std::nullopt;
    const Json& premier = choices->front();
    if (!premier.is_object()) return std::nullopt;
    const auto message = premier.find("message");
    if (message == premier.end() || !message->is_object()) return std::nullopt;
    const auto texte = message->find("content");
    if (texte == message->end() || !texte->is_string()) return std::nullopt;
    return texte->get<std::string>();
}

}  // namespace

IACompatibleOpenAI::IACompatibleOpenAI(std::string base_url_, std::string model_,
                                       std::optional<std::string> api_key_, Transport transport,
                                       double timeout_, bool cle_requise_)
    : base_url(sans_barres_finales(std::move(base_url_))),
      model(std::move(model_)),
      api_key(std::move(api_key_)),
      timeout(timeout_),
      cle_requise(cle_requise_),
      transport_(transport ? std::move(transport) : transport_par_defaut()) {}

// Judges the settings alone, without contacting the server. A missing key matters only when
// cle_requise is set, since a local server may need none.
bool IACompatibleOpenAI::disponible() const {
    if (cle_requise && (!api_key || api_key->empty())) return false;
    return !base_url.empty() && !model.empty();
}

Entetes IACompatibleOpenAI::autorisation() const {
    if (!api_key || api_key->empty()) return {};
    return {{"Authorization", "Bearer " + *api_key}};
}

std::optional<ReponseIA> IACompatibleOpenAI::analyser_rappel(const std::string& texte,
                                                             std::optional<core::Instant> now) {
    if (api_key && !cle_utilisable(*api_key)) throw IAInjoignable("clé invalide");
    try {
        Json corps = Json::object();
        corps["model"] = model;
        corps["temperature"] = 0;
        // Each inner list of pairs becomes a JSON object, which gives [{"role": "system", …},
        // {"role": "user", …}]. Without `now`, the context is built from the current UTC time.
        corps["messages"] = Json::array(
            {{{"role", "system"}, {"content", _contexte(now.value_or(core::maintenant_utc()))}},
             {{"role", "user"}, {"content", texte}}});
        const Json reponse =
            _post_json(base_url + "/chat/completions", autorisation(), corps, timeout, transport_);
        const auto message = contenu(reponse);
        return message ? _extraire_json(*message) : std::nullopt;
    } catch (const IAInjoignable&) {
        // Passed on as it is, to keep its own reason instead of the general "inattendu" given
        // below.
        throw;
    } catch (const std::exception&) {
        // Whatever else goes wrong here, the caller keeps the analyser's own result.
        throw IAInjoignable("inattendu");
    }
}

ResultatTest IACompatibleOpenAI::tester_connexion() {
    if (api_key && !cle_utilisable(*api_key)) return {false, core::Message{"ia.test.cle_invalide"}};
    long statut = 0;
    Json reponse;
    try {
        std::tie(statut, reponse) =
            _get_json(base_url + "/models", autorisation(), TIMEOUT_TEST, transport_);
    } catch (const platform::ErreurHttp& erreur) {
        // An answer too large to be a model list is not the API either.
        if (erreur.genre() == "taille") return {false, core::Message{"ia.test.pas_api"}};
        // The kind of network error becomes part of a message key, so the reason is translated
        // along with the sentence around it.
        return {false,
                core::Message{"ia.test.inaccessible",
                              {{"url", base_url},
                               {"raison", core::Valeur::cle("http.err." + erreur.genre())}}}};
    } catch (const std::exception&) {
        return {false, core::Message{"ia.test.pas_api"}};
    }
    // The status is judged before the content, so the model list is examined only for a 200.
    if (statut == 401 || statut == 403) return {false, core::Message{"ia.test.cle_refusee"}};
    if (statut == 404) return {false, core::Message{"ia.test.url"}};
    if (statut != 200) return {false, core::Message{"ia.test.http", {{"code", statut}}}};
    return juger_modeles(reponse);
}

ResultatTest IACompatibleOpenAI::juger_modeles(const Json& reponse) const {
    const auto ids = identifiants(reponse);
    const auto noms = noms_compares(ids);
    // A prefix is enough: "llama3" matches a served "llama3:latest", but "llama3:latest" does not
    // match a served "llama3".
    const bool servi = std::any_of(noms.begin(), noms.end(), [&](const std::string& nom) {
        return nom == model || nom.starts_with(model);
    });
    // An empty list proves nothing against the model: the test then succeeds with n = 0. The
    // message names the identifiers as served, not the shortened names.
    if (!ids.empty() && !servi)
        return {false, core::Message{"ia.test.modele_absent",
                                     {{"modele", model}, {"liste", premiers(ids)}}}};
    return {true, core::Message{"ia.test.ok", {{"n", ids.size()}, {"modele", model}}}};
}

}  // namespace qova::ai
