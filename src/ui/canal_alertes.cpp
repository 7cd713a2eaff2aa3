/*
 * Announces ringing reminders through desktop notifications and an alarm sound. Each change in
 * what rings first withdraws the notifications of reminders that left, then sends one per
 * newcomer, or a single summary when several are late. Sends are tracked under a local number,
 * with a second map from reminder to number, and the two must change together. Server answers and
 * clicks are collected by a timer that runs only while something is outstanding; a second timer
 * repeats the alarm for urgent reminders.
 */
#include "ui/canal_alertes.h"

#include <algorithm>

#include "core/branding.h"
#include "i18n/quand.h"
#include "i18n/traduction.h"
#include "ui/icone.h"

namespace qova::ui {
namespace {

// Replies and clicks from the notification server are taken up this often.
constexpr int TRAITEMENT_MS = 200;
// A summary lists this many reminders at most; the server's own room is small.
constexpr std::size_t RESUME_LIGNES = 5;
// These keys travel with the notification and come back in _action when the user clicks.
constexpr const char* CLE_TERMINER = "termine";
constexpr const char* CLE_REPORTER = "reporter";
constexpr const char* CLE_MONTRER = "default";
constexpr int ICONE = 64;

platform::Notification base(bool critique) {
    platform::Notification n;
    n.application = std::string(core::PRODUCT_NAME);
    n.icone = chemin_icone(ICONE).string();
    n.critique = critique;
    // The only action a summary offers; finishing and postponing are added just for a notification
    // about one reminder.
    n.actions = {{CLE_MONTRER, std::string(core::PRODUCT_NAME)}};
    return n;
}

platform::Notification notification_de(const core::Rappel& r) {
    platform::Notification n = base(r.severity == core::Niveau::urgent);
    n.resume = r.body;
    n.corps = i18n::t("alerte.prevu", {{"quand", i18n::quand_lisible(r.echeance())}});
    n.actions.emplace_back(CLE_TERMINER, i18n::t("alerte.termine"));
    n.actions.emplace_back(CLE_REPORTER, i18n::t("notification.reporter"));
    return n;
}

platform::Notification resume_de(const std::vector<core::Rappel>& en_retard) {
    const bool urgent = std::any_of(en_retard.begin(), en_retard.end(), [](const core::Rappel& r) {
        return r.severity == core::Niveau::urgent;
    });
    platform::Notification n = base(urgent);
    n.resume = i18n::t("notification.retards", {{"nombre", en_retard.size()}});
    // With seven late reminders, five bodies are listed, one per line, and the "…" line stands for
    // the other two.
    for (std::size_t i = 0; i < en_retard.size() && i < RESUME_LIGNES; ++i)
        n.corps += (i ? "\n" : "") + en_retard[i].body;
    if (en_retard.size() > RESUME_LIGNES) n.corps += "\n…";
    return n;
}

}  // namespace

CanalAlertes::CanalAlertes(tk::Interpreteur& tk, ActionsAlerte actions, ReglagesAlertes reglages)
    : tk_(tk),
      actions_(std::move(actions)),
      reglages_(reglages),
      bureau_([this](std::uint32_t id, const std::string& cle) { _action(id, cle); }) {}

CanalAlertes::~CanalAlertes() {
    // Both timer callbacks capture this, so neither may fire once the object is gone.
    tk_.annuler(traitement_);
    tk_.annuler(repetition_);
}

// The server's answers and the user's clicks wait in the client until taken up here.
void CanalAlertes::_traiter() {
    // Cleared first, because _suivre schedules a new round only when no timer is recorded;
    // otherwise polling would end after one round.
    traitement_.reset();
    bureau_.traiter();
    _suivre();
}

void CanalAlertes::_suivre() {
    if (!traitement_ && (!envois_.empty() || bureau_.en_attente()))
        traitement_ = tk_.apres(TRAITEMENT_MS, [this] { _traiter(); });
}

// The ids are held until the next notifier, which uses them to sort arrivals and then empties the
// set, so this must be called before the change that reports those reminders.
void CanalAlertes::annoncer_retards(std::set<std::string> ids) {
    retards_.insert(ids.begin(), ids.end());
}

void CanalAlertes::notifier(const core::Instantane& vue,
                            const core::ChangementSonnerie& changement) {
    // Departures come first: forgetting a reminder removes its entry in envoi_de_, so one that
    // left and arrived again in the same change gets a new notification.
    for (const std::string& id : changement.partis) _oublier(id);
    urgent_sonne_ = std::any_of(vue.sonnent.begin(), vue.sonnent.end(), [](const core::Rappel& r) {
        return r.severity == core::Niveau::urgent;
    });

    std::vector<const core::Rappel*> nouveaux, en_retard;
    // Arrivals are indexes into vue.sonnent, and the pointers kept here are valid only as long as
    // vue; whatever outlives the call is copied below.
    for (std::size_t i : changement.arrives) {
        const core::Rappel& r = vue.sonnent[i];
        (retards_.count(r.id) ? en_retard : nouveaux).push_back(&r);
    }
    retards_.clear();
    // A single late reminder keeps its own notification, with its buttons.
    if (en_retard.size() < 2) nouveaux.insert(nouveaux.end(), en_retard.begin(), en_retard.end());
    if (nouveaux.empty() && en_retard.size() < 2) return;

    if (reglages_.notification) {
        if (en_retard.size() >= 2) {
            std::vector<core::Rappel> copies;
            for (const auto* r : en_retard) copies.push_back(*r);
            _envoyer_retards(std::move(copies));
        }
        // A reminder that still has a notification is not announced twice.
        for (const auto* r : nouveaux)
            if (!envoi_de_.count(r->id)) _envoyer(notification_de(*r), {r->id});
    }
    // One ring per change, however many reminders arrived, and independent of the notification
    // setting.
    if (reglages_.son) sonnerie_.sonner();
    const auto urgent = [](const core::Rappel* r) { return r->severity == core::Niveau::urgent; };
    if (std::any_of(nouveaux.begin(), nouveaux.end(), urgent) ||
        std::any_of(en_retard.begin(), en_retard.end(), urgent)) {
        // A new urgent arrival restarts the count, but a pending timer is kept so that two chains
        // of repeats never run side by side.
        repetitions_ = 0;
        if (!repetition_)
            repetition_ = tk_.apres(REPETITION_URGENTE_MS, [this] { _sonner_urgent(); });
    }
}

void CanalAlertes::_envoyer(platform::Notification n, std::set<std::string> rappels,
                            std::vector<core::Rappel> en_retard) {
    // The server's id is known only when it answers, so a local number identifies the send until
    // then. Both maps are filled before the request leaves, so the callback can find its entry
    // however early it runs.
    const int numero = prochain_envoi_++;
    for (const auto& id : rappels) envoi_de_[id] = numero;
    envois_[numero] = Envoi{std::nullopt, std::move(rappels), false, std::move(en_retard)};
    bureau_.envoyer(n, [this, numero](std::uint32_t id) {
        const auto envoi = envois_.find(numero);
        // Its reminders stopped ringing before the server answered.
        if (envoi == envois_.end())
            bureau_.retirer(id);
        else
            envoi->second.id = id;
    });
    _suivre();
}

void CanalAlertes::_envoyer_retards(std::vector<core::Rappel> en_retard) {
    // A summary reduced to one reminder becomes an ordinary notification again, with its finish
    // and postpone buttons.
    if (en_retard.size() == 1)
        return _envoyer(notification_de(en_retard.front()), {en_retard.front().id});
    std::set<std::string> ids;
    for (const auto& r : en_retard) ids.insert(r.id);
    auto n = resume_de(en_retard);
    _envoyer(std::move(n), std::move(ids), std::move(en_retard));
}

// The reminder no longer rings: its notification goes once it stands for no ringing reminder,
// and a summary of late reminders is drawn again for those still late.
void CanalAlertes::_oublier(const std::string& rappel) {
    const auto lien = envoi_de_.find(rappel);
    if (lien == envoi_de_.end()) return;
    const auto envoi = envois_.find(lien->second);
    envoi_de_.erase(lien);
    if (envoi == envois_.end()) return;
    envoi->second.rappels.erase(rappel);
    const bool resume = !envoi->second.en_retard.empty();
    if (!envoi->second.rappels.empty() && !resume) return;
    // Without an id the server has not answered yet; erasing the entry below is then enough, since
    // the answer's callback withdraws a notification it no longer finds.
    if (envoi->second.id) bureau_.retirer(*envoi->second.id);
    std::vector<core::Rappel> restants;
    for (auto& r : envoi->second.en_retard)
        if (envoi->second.rappels.count(r.id)) restants.push_back(std::move(r));
    // The survivors were moved out beforehand, and sending them again overwrites their links with
    // a new number. From three late reminders, finishing one gives a summary of two, and finishing
    // another gives a single notification.
    envois_.erase(envoi);
    if (!restants.empty()) _envoyer_retards(std::move(restants));
    _suivre();
}

void CanalAlertes::_action(std::uint32_t id, const std::string& cle) {
    const auto envoi = std::find_if(envois_.begin(), envois_.end(),
                                    [id](const auto& e) { return e.second.id == id; });
    if (envoi == envois_.end()) return;  // another program's, or already withdrawn
    if (cle == CLE_MONTRER) {
        if (actions_.montrer) actions_.montrer();
        return;
    }
    // On a summary it would be unclear which reminder is meant, so finishing or postponing needs
    // exactly one.
    if (envoi->second.rappels.size() != 1) return;
    // Copied: the action withdraws this notification, and the entry with it.
    const std::string rappel = *envoi->second.rappels.begin();
    if (cle == CLE_TERMINER && actions_.terminer)
        actions_.terminer(rappel);
    else if (cle == CLE_REPORTER && actions_.reporter)
        actions_.reporter(rappel);
}

// Repeats the alarm while an urgent reminder rings, a bounded number of times.
void CanalAlertes::_sonner_urgent() {
    // Forgets the timer that just fired, so that notifier can start a new chain if this one stops
    // here.
    repetition_.reset();
    if (!reglages_.son || !urgent_sonne_) return;
    sonnerie_.sonner();
    // The count covers repeats only: with a limit of 3, the alarm sounds three more times after
    // the first ring unless a new urgent arrival resets it.
    if (++repetitions_ < REPETITIONS_URGENTES_MAX)
        repetition_ = tk_.apres(REPETITION_URGENTE_MS, [this] { _sonner_urgent(); });
}

}  // namespace qova::ui
