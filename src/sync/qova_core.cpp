#include "sync/qova_core.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/json_borne.h"
#include "core/moteur.h"
#include "core/rappel.h"
#include "core/storage.h"
#include "core/temps.h"
#include "core/texte_recu.h"
#include "platform/network/http.h"
#include "platform/system/journal.h"
#include "sync/alerte.h"

namespace qova::sync {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* CHEMIN_ALERTES = "/api/v1/alerts";
constexpr const char* STATUTS_SUIVIS = "?status=active,snoozed";
constexpr int REPORT_DEFAUT_S = 600;
// The service has settled these decisions: done, gone, outdated or refused.
constexpr std::array<int, 5> STATUTS_REGLES{200, 201, 404, 409, 422};

std::string sans_barre_finale(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// An error answer's body: JSON when it reads as such, an empty map otherwise.
json corps_erreur(const std::string& texte) {
    if (texte.empty() || texte.size() > SynchroQovaCore::TAILLE_MAX) return json::object();
    try {
        return core::lire_json(texte);
    } catch (const std::exception&) {
        return json::object();
    }
}

json corps_succes(const std::string& texte) {
    if (texte.empty()) return json::object();
    // Only a body longer than the cap can fill the buffer past it: it was cut.
    if (texte.size() > SynchroQovaCore::TAILLE_MAX)
        throw SourceIndisponible("Réponse illisible du Core");
    try {
        return core::lire_json(texte);
    } catch (const std::exception&) {
        throw SourceIndisponible("Réponse illisible du Core");
    }
}

std::string id_local(const std::string& remote_id) {
    return std::string(SynchroQovaCore::SOURCE) + ":" + remote_id;
}

// The alert a decision is about: the reminder's remote id, or, once the user deleted the row,
// the one its local id was made from at the pull that created it.
std::optional<std::string> alerte_visee(const std::optional<core::Rappel>& rappel,
                                        const core::ActionEnAttente& action) {
    if (rappel) {
        if (rappel->source != SynchroQovaCore::SOURCE) return std::nullopt;
        return rappel->remote_id;
    }
    const std::string prefixe = id_local("");
    if (action.action != "delete" || !action.reminder_id.starts_with(prefixe)) return std::nullopt;
    return action.reminder_id.substr(prefixe.size());
}

}  // namespace

SynchroQovaCore::SynchroQovaCore(std::string url, std::optional<std::string> host,
                                 std::string actor)
    : url_(sans_barre_finale(std::move(url))), actor_(std::move(actor)) {
    if (host && !host->empty()) host_ = std::move(host);
}

std::pair<int, json> SynchroQovaCore::_appel(const std::string& chemin, const std::string& methode,
                                             const json* corps, double timeout) {
    platform::RequeteHttp requete{.methode = methode, .url = url_ + chemin};
    requete.entetes = {{"Content-Type", "application/json"},
                       {"Accept", "application/json"},
                       {"User-Agent", "qova-pinlet/0.1"}};
    if (host_) requete.entetes.emplace_back("Host", *host_);
    if (corps) requete.corps = corps->dump();
    // One byte past the cap tells a cut body from one of exactly the cap's length.
    const platform::OptionsHttp options{.timeout = timeout,
                                        .connexion_timeout = timeout,
                                        .taille_max = TAILLE_MAX + 1,
                                        .tronquer = true};
    platform::ReponseHttp reponse;
    try {
        reponse = client_.envoyer(requete, options);
    } catch (const platform::ErreurHttp& erreur) {
        throw SourceIndisponible("Core injoignable : " + erreur.genre());
    }
    if (reponse.statut >= 200 && reponse.statut < 300) return {200, corps_succes(reponse.corps)};
    return {static_cast<int>(reponse.statut), corps_erreur(reponse.corps)};
}

int SynchroQovaCore::pull(core::MoteurRappels& moteur) {
    const auto [statut, reponse] = _appel(std::string(CHEMIN_ALERTES) + STATUTS_SUIVIS);
    if (statut != 200) throw SourceIndisponible("Core HTTP " + std::to_string(statut));
    // Without its list the answer says nothing, least of all that every alert is gone.
    if (!reponse.is_object() || !reponse.contains("alerts") || !reponse["alerts"].is_array())
        throw SourceIndisponible("Réponse illisible du Core");

    std::vector<std::string> vus;
    for (const json& alerte : reponse["alerts"]) {
        if (!alerte.is_object()) throw std::runtime_error("alerte du Core qui n'est pas un objet");
        const std::string remote_id = texte_de(alerte, "id");
        if (remote_id.empty()) continue;
        // Stored, it would make a local id that `liste` cannot print as it is, nor the user type.
        if (!core::identifiant_lisible(remote_id)) {
            platform::journal("pinlet.synchro")
                ->warn("alerte du Core refusée : identifiant illisible ({})",
                       core::texte_recu(remote_id));
            continue;
        }
        vus.push_back(remote_id);
        moteur.refleter({.source = SOURCE,
                         .remote_id = remote_id,
                         .id = id_local(remote_id),
                         .body = corps_affiche(alerte),
                         .title = titre(alerte),
                         .severity = severite(alerte),
                         .status = statut_local(alerte),
                         .remote_version = version(alerte),
                         .due_at = horodatage(alerte, "due_at"),
                         .created_at = horodatage(alerte, "created_at")});
    }
    moteur.clore_absentes(SOURCE, vus);
    return static_cast<int>(vus.size());
}

int SynchroQovaCore::push(core::MoteurRappels& moteur) {
    core::Storage& storage = moteur.storage();
    int reglees = 0;
    for (const core::ActionEnAttente& action : storage.pending_actions()) {
        if (envoyer_decision(storage, action)) ++reglees;
        storage.complete_action(action.action_id);
    }
    return reglees;
}

bool SynchroQovaCore::envoyer_decision(core::Storage& storage,
                                       const core::ActionEnAttente& action) {
    const auto remote_id = alerte_visee(storage.get(action.reminder_id), action);
    // A local deletion is told as an acknowledgement: the service has no request for it, and
    // otherwise the next pull would bring the alert back.
    const bool acquitter = action.action == "acknowledge" || action.action == "delete";
    if (!remote_id || remote_id->empty() || (!acquitter && action.action != "snooze")) return false;

    json corps = {
        {"action_id", action.action_id},
        {"expected_version", action.expected_version ? json(*action.expected_version) : json()},
        {"actor", actor_}};
    if (!acquitter)
        corps["seconds"] = action.seconds.value_or(0) > 0 ? *action.seconds : REPORT_DEFAUT_S;
    const std::string chemin = std::string(CHEMIN_ALERTES) + "/" +
                               platform::segment_url(*remote_id) + "/" +
                               (acquitter ? "acknowledge" : "snooze");
    const int statut = _appel(chemin, "POST", &corps).first;
    if (std::find(STATUTS_REGLES.begin(), STATUTS_REGLES.end(), statut) == STATUTS_REGLES.end())
        throw SourceIndisponible("Core HTTP " + std::to_string(statut));
    return true;
}

}  // namespace qova::sync
