/*
 * Creates reminders, moves them between states and mirrors those of remote sources.
 * Single-reminder edits go through mettre_a_jour, which locks, loads, changes and writes back in
 * one transaction; a decision on a mirrored reminder also queues an action there. Refreshing from
 * a source consults that queue first, so that a waiting decision is not overwritten. The ringing
 * lists share one sorted reading, visibles_a. Among the private helpers only mettre_a_jour takes
 * the lock; the others expect the caller to hold it.
 */
#include "core/moteur.h"

#include <algorithm>

#include "core/identifiants.h"
#include "core/texte.h"

namespace qova::core {

namespace {

using namespace std::chrono;

int rang(Niveau severity) {
    switch (severity) {
        case Niveau::urgent:
            return 0;
        case Niveau::important:
            return 1;
        case Niveau::normal:
            return 2;
    }
    // Reached only by a value outside the enumeration, which then sorts after the normal ones.
    return 3;
}

// Sets the due time and the status it implies: ringing when the moment has come. A moment
// past the last writable instant is held there, so that it never reads back as past.
void echoir(Rappel& r, Instant moment, Instant maintenant) {
    moment = std::min(moment, PLUS_TARD);
    r.kind = Nature::reminder;
    r.due_at = a_la_seconde(moment);
    r.status = moment <= maintenant ? Statut::active : Statut::scheduled;
}

}  // namespace

RappelInconnu::RappelInconnu(const std::string& id)
    : ErreurUtilisateur("Rappel inconnu : " + id, Message{"erreur.rappel_inconnu"}),
      rappel_id(id) {}

ModificationInterdite::ModificationInterdite()
    : ErreurUtilisateur("Un rappel synchronisé se modifie à sa source",
                        Message{"erreur.modification_interdite"}) {}

Echeance::Echeance(std::string_view texte) : moment(depuis_iso(texte)) {
    // Empty text leaves both fields unset, as if no due time had been given; only non-empty text
    // that fails to parse is marked.
    illisible = !moment && !texte.empty();
}

MoteurRappels::MoteurRappels(Storage& storage, Horloge now)
    : storage_(storage), now_(std::move(now)) {}

Rappel MoteurRappels::creer(const std::string& body, const std::string& title, Echeance due_at,
                            Niveau severity) {
    std::lock_guard verrou(verrou_);
    // The clock is read once, so the creation stamp and the choice between ringing and scheduled
    // rest on the same instant.
    Instant maintenant = now_();
    ChampsRappel champs{.body = body, .title = title, .severity = severity};
    champs.created_at = champs.updated_at = a_la_seconde(maintenant);
    if (!due_at.moment) {
        champs.kind = Nature::voro;
        return storage_.upsert(Rappel(std::move(champs)));
    }
    Rappel r(std::move(champs));
    echoir(r, *due_at.moment, maintenant);
    return storage_.upsert(std::move(r));
}

Rappel MoteurRappels::modifier(const std::string& rappel_id, const std::optional<std::string>& body,
                               Echeance due_at, bool effacer_echeance) {
    // Both refusals come before any field is touched, and a throw skips the write. Clearing the
    // due time takes precedence: unreadable text passed along with it is ignored rather than
    // refused.
    return mettre_a_jour(rappel_id, [&](Rappel& r) {
        if (!r.est_local()) throw ModificationInterdite();
        if (!effacer_echeance && due_at.illisible)
            throw std::invalid_argument("Échéance illisible");
        if (body) {
            std::string texte = sans_blancs(*body);
            // A body left empty by sans_blancs keeps the old text instead of blanking the
            // reminder.
            if (!texte.empty()) r.body = std::move(texte);
        }
        if (effacer_echeance) {
            r.due_at.reset();
            r.kind = Nature::voro;
            r.status = Statut::scheduled;
        } else if (due_at.moment) {
            echoir(r, *due_at.moment, now_());
            // A new due time ends any hiding; otherwise a reminder moved to a past moment would
            // ring while still hidden.
            r.hidden_until.reset();
        }
    });
}

std::vector<Rappel> MoteurRappels::tick() {
    std::lock_guard verrou(verrou_);
    Instant maintenant = now_();
    // The store selects exactly the local reminders whose due time is absent, unreadable or
    // reached, so a tick reads only what it activates. Most ticks find nothing and take no
    // write lock; otherwise the selection is read again under the lock, so that a reminder
    // finished meanwhile by another process is not brought back.
    if (!storage_.lister_echus(maintenant).empty()) {
        storage_.transaction([&] {
            for (Rappel& r : storage_.lister_echus(maintenant)) {
                r.status = Statut::active;
                r.hidden_until.reset();
                storage_.upsert(std::move(r));
            }
        });
    }
    // The instant used for the selection serves here too, and the hidings were cleared, so the
    // list is judged at the moment the activation was.
    return visibles_a(maintenant);
}

std::vector<Rappel> MoteurRappels::visibles() {
    std::lock_guard verrou(verrou_);
    return visibles_a(now_());
}

namespace {

void garder_le_plus_tot(std::optional<Instant>& plus_tot, std::optional<Instant> moment) {
    if (moment && (!plus_tot || *moment < *plus_tot)) plus_tot = moment;
}

}  // namespace

// `fin_masquage`, when given, is lowered to the earliest end of hiding among the ringing reminders
// left out of the list; a value already in it is kept if earlier.
std::vector<Rappel> MoteurRappels::visibles_a(Instant maintenant,
                                              std::optional<Instant>* fin_masquage) {
    std::vector<Rappel> liste;
    for (Rappel& r : storage_.lister({Statut::active})) {
        if (r.visible(maintenant))
            liste.push_back(std::move(r));
        else if (fin_masquage)
            garder_le_plus_tot(*fin_masquage, r.hidden_until);
    }
    // Severity first, then due time (creation time when there is none), then id so that ties have
    // a stable order. An urgent reminder due at 10:00 has key (0, 10:00) and precedes a normal one
    // due at 08:00, key (2, 08:00).
    auto cle = [](const Rappel& r) {
        return std::tuple(rang(r.severity), r.due_at.value_or(r.created_at),
                          std::string_view(r.id));
    };
    std::sort(liste.begin(), liste.end(),
              [&](const Rappel& a, const Rappel& b) { return cle(a) < cle(b); });
    return liste;
}

std::vector<Rappel> MoteurRappels::a_venir() {
    std::lock_guard verrou(verrou_);
    return lister_a_venir();
}

// Separate from a_venir() because verrou_ is not recursive: instantane() already holds it and
// could not call the public method.
std::vector<Rappel> MoteurRappels::lister_a_venir() {
    // Kinds are validated on reading, so "not a memo" is kind "reminder".
    return storage_.lister({Statut::scheduled, Statut::snoozed}, "", Nature::reminder);
}

std::vector<Rappel> MoteurRappels::notes() {
    std::lock_guard verrou(verrou_);
    return lister_notes();
}

std::vector<Rappel> MoteurRappels::lister_notes() {
    return storage_.lister({Statut::scheduled}, "", Nature::voro);
}

Instantane MoteurRappels::instantane() {
    std::lock_guard verrou(verrou_);
    Instantane vue;
    storage_.lecture([&] {
        // Read in the same transaction as the lists, so that the version belongs to the state they
        // show.
        vue.version = storage_.version();
        vue.sonnent = visibles_a(now_(), &vue.prochain);
        vue.a_venir = lister_a_venir();
        vue.notes = lister_notes();
    });
    // visibles_a has already put the earliest end of hiding in `prochain`. With a hiding that ends
    // at 10:20 and a reminder due at 10:15, the result is 10:15.
    for (const Rappel& r : vue.a_venir) garder_le_plus_tot(vue.prochain, r.echeance());
    return vue;
}

Rappel MoteurRappels::terminer(const std::string& rappel_id) {
    return mettre_a_jour(rappel_id, [&](Rappel& r) {
        r.status = Statut::done;
        r.hidden_until.reset();
        // Queued inside the transaction of mettre_a_jour, so the new status and the action to send
        // are committed together.
        journaliser_action(r, "acknowledge");
    });
}

Rappel MoteurRappels::supprimer(const std::string& rappel_id) {
    std::lock_guard verrou(verrou_);
    std::optional<Rappel> r;
    // Does not use mettre_a_jour, whose final upsert would write the deleted record back.
    storage_.transaction([&] {
        r = exiger(rappel_id);
        // Queued first, while the record still tells its remote version.
        journaliser_action(*r, "delete");
        storage_.supprimer(r->id);
    });
    return std::move(*r);
}

Rappel MoteurRappels::reporter(const std::string& rappel_id, int seconds) {
    if (std::find(REPORTS_AUTORISES.begin(), REPORTS_AUTORISES.end(), seconds) ==
        REPORTS_AUTORISES.end())
        throw std::invalid_argument("Report autorisé : 5, 10, 30 ou 60 minutes");
    return mettre_a_jour(rappel_id, [&](Rappel& r) {
        r.status = Statut::snoozed;
        r.kind = Nature::reminder;
        // Counted from now, not from the old due time: 600 seconds asked at 14:03 give 14:13. The
        // type is written in full because the parameter `seconds` hides it.
        r.due_at = a_la_seconde(now_() + std::chrono::seconds{seconds});
        r.hidden_until.reset();
        journaliser_action(r, "snooze", seconds);
    });
}

Rappel MoteurRappels::reporter_a(const std::string& rappel_id, Instant moment) {
    return mettre_a_jour(rappel_id, [&](Rappel& r) {
        // The cast drops fractions and the maximum turns past moments into 0. A moment 90.7 s
        // ahead waits 90 and is snoozed; one 0.4 s ahead waits 0 and rings at once.
        auto attente = std::max<std::int64_t>(0, duration_cast<seconds>(moment - now_()).count());
        r.status = attente > 0 ? Statut::snoozed : Statut::active;
        r.kind = Nature::reminder;
        r.due_at = a_la_seconde(moment);
        r.hidden_until.reset();
        journaliser_action(r, "snooze", attente);
    });
}

Rappel MoteurRappels::fermer(const std::string& rappel_id, int minutes) {
    return mettre_a_jour(rappel_id, [&](Rappel& r) {
        // Zero or negative minutes count as one. The status stays as it is and no action is
        // queued, so the source is not told of the hiding.
        r.hidden_until = a_la_seconde(now_() + std::chrono::minutes{std::max(1, minutes)});
    });
}

int MoteurRappels::afficher_tout() {
    std::lock_guard verrou(verrou_);
    int changes = 0;
    storage_.transaction([&] {
        for (Rappel& r : storage_.lister({Statut::active})) {
            // Skipping reminders without a hiding avoids needless writes and keeps the count
            // exact; a hiding whose end has passed is still cleared and counted.
            if (!r.hidden_until) continue;
            r.hidden_until.reset();
            storage_.upsert(std::move(r));
            ++changes;
        }
    });
    return changes;
}

bool MoteurRappels::refleter(const AlerteDistante& alerte) {
    std::lock_guard verrou(verrou_);
    // Looked at before any write: a pass that learns nothing commits nothing. Decided again
    // inside the write, which a decision taken meanwhile in another process may change.
    if (!reflet(alerte)) return false;
    bool ecrit = false;
    storage_.transaction([&] {
        if (auto r = reflet(alerte)) {
            storage_.upsert(std::move(*r));
            ecrit = true;
        }
    });
    return ecrit;
}

std::optional<Rappel> MoteurRappels::reflet(const AlerteDistante& alerte) {
    std::optional<Rappel> stocke = storage_.par_remote(alerte.source, alerte.remote_id);
    const std::string id = stocke ? stocke->id : alerte.id;
    const bool en_attente = decision_en_attente(id);
    // A waiting action without a record is what supprimer leaves behind. It is found through
    // alerte.id, so the caller must give the same alert the same id each time, or the deleted
    // reminder would come back.
    if (!stocke && en_attente) return std::nullopt;

    Rappel r = stocke ? *stocke
                      : Rappel({.body = alerte.body,
                                .source = alerte.source,
                                .remote_id = alerte.remote_id,
                                .id = id,
                                .created_at = alerte.created_at.value_or(a_la_seconde(now_()))});
    r.body = alerte.body;
    r.title = alerte.title;
    r.severity = alerte.severity;
    r.kind = Nature::reminder;
    // While a decision waits, the status and due time it set must survive: the source has yet to
    // learn of it and would, for example, set a snoozed reminder ringing again.
    if (!en_attente) {
        // Going from version 4 to 5 ends the hiding; seeing version 4 again keeps it.
        if (stocke && stocke->remote_version != alerte.remote_version) r.hidden_until.reset();
        r.status = alerte.status;
        if (alerte.due_at) r.due_at = alerte.due_at;
    }
    r.remote_version = alerte.remote_version;
    // An unchanged record yields nothing, which lets refleter return before opening a write.
    if (stocke && r == *stocke) return std::nullopt;
    return r;
}

// An empty `vus` closes every open reminder of the source that has no decision waiting, so call
// this only with the complete list of a successful reading.
int MoteurRappels::clore_absentes(const std::string& source, const std::vector<std::string>& vus) {
    std::lock_guard verrou(verrou_);
    if (absentes(source, vus).empty()) return 0;
    int closes = 0;
    storage_.transaction([&] {
        for (Rappel& r : absentes(source, vus)) {
            storage_.upsert(std::move(r));
            ++closes;
        }
    });
    return closes;
}

std::vector<Rappel> MoteurRappels::absentes(const std::string& source,
                                            const std::vector<std::string>& vus) {
    std::vector<Rappel> finies;
    for (Rappel& r :
         storage_.lister({Statut::active, Statut::snoozed, Statut::scheduled}, source)) {
        // A record without a remote id cannot be matched against `vus` and therefore counts as
        // absent.
        if (r.remote_id && std::find(vus.begin(), vus.end(), *r.remote_id) != vus.end()) continue;
        if (decision_en_attente(r.id)) continue;
        r.status = Statut::done;
        finies.push_back(std::move(r));
    }
    return finies;
}

bool MoteurRappels::decision_en_attente(const std::string& rappel_id) {
    const auto actions = storage_.pending_actions();
    return std::any_of(actions.begin(), actions.end(),
                       [&](const auto& a) { return a.reminder_id == rappel_id; });
}

// `changer` runs with verrou_ held, so it must not call a public method that locks. If it throws,
// the upsert is never reached.
Rappel MoteurRappels::mettre_a_jour(const std::string& rappel_id,
                                    const std::function<void(Rappel&)>& changer) {
    std::lock_guard verrou(verrou_);
    std::optional<Rappel> ecrit;
    storage_.transaction([&] {
        Rappel r = exiger(rappel_id);
        changer(r);
        ecrit = storage_.upsert(std::move(r));
    });
    return std::move(*ecrit);
}

Rappel MoteurRappels::exiger(const std::string& rappel_id) {
    auto r = storage_.get(rappel_id);
    if (!r) throw RappelInconnu(rappel_id);
    return std::move(*r);
}

// Takes the remote version held in `r`, so the action carries the version the decision was based
// on. Local reminders have no source to inform and queue nothing.
void MoteurRappels::journaliser_action(const Rappel& r, const std::string& action,
                                       std::optional<std::int64_t> seconds) {
    if (r.est_local()) return;
    storage_.queue_action(uuid4(), r.id, action, r.remote_version, seconds);
}

}  // namespace qova::core
