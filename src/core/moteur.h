#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/rappel.h"
#include "core/storage.h"
#include "core/temps.h"

namespace qova::core {

// No reminder has this id ("Rappel inconnu : " and the id).
class RappelInconnu : public ErreurUtilisateur {
  public:
    explicit RappelInconnu(const std::string& rappel_id);
    std::string rappel_id;
};

// A mirrored reminder changes at its source only.
class ModificationInterdite : public ErreurUtilisateur {
  public:
    ModificationInterdite();
};

// A due time given as an instant or as timestamp text; text that cannot be read is kept aside
// so that each operation decides what it means.
struct Echeance {
    std::optional<Instant> moment;
    bool illisible = false;

    Echeance() = default;
    Echeance(std::nullopt_t) {}
    Echeance(Instant m) : moment(m) {}
    Echeance(std::optional<Instant> m) : moment(m) {}
    Echeance(std::string_view texte);
    Echeance(const std::string& texte) : Echeance(std::string_view(texte)) {}
    Echeance(const char* texte) : Echeance(std::string_view(texte)) {}

    bool donnee() const { return moment.has_value() || illisible; }
};

// The three lists of the note window as one state of the store, with what tells a later
// refresh whether it has anything to do.
struct Instantane {
    std::vector<Rappel> sonnent;  // the visible ringing reminders, in display order
    std::vector<Rappel> a_venir;
    std::vector<Rappel> notes;
    VersionBase version;
    // The next moment at which time alone changes these lists: a due time or the end of a
    // hiding; none when only a write can change them.
    std::optional<Instant> prochain;
};

// What a source says of one of its alerts, mirrored as a reminder of that source.
struct AlerteDistante {
    std::string source;
    std::string remote_id;
    std::string id;  // the local id of a reminder made for it
    std::string body;
    std::string title;
    Niveau severity = Niveau::normal;
    Statut status = Statut::active;
    std::optional<std::int64_t> remote_version;
    std::optional<Horodatage> due_at;      // absent: the reminder keeps its own
    std::optional<Horodatage> created_at;  // absent: now, for a reminder made for it
};

// The one place where reminders are created and change status. Every operation holds one
// engine-wide lock and reads and writes its reminder in one store transaction, so neither
// another thread nor another process (a command line's `terminer`) can slip a write between
// the read and the write.
class MoteurRappels {
  public:
    using Horloge = std::function<Instant()>;

    explicit MoteurRappels(Storage& storage, Horloge now = maintenant_utc);

    Storage& storage() { return storage_; }

    // A memo without a due time (text that cannot be read counts as none), otherwise a
    // reminder, ringing at once when its due time has come.
    Rappel creer(const std::string& body, const std::string& title = "", Echeance due_at = {},
                 Niveau severity = Niveau::normal);
    // Changes the text and the due time of a local reminder only; a due-time text that cannot be
    // read is refused (std::invalid_argument) and nothing changes.
    Rappel modifier(const std::string& rappel_id, const std::optional<std::string>& body = {},
                    Echeance due_at = {}, bool effacer_echeance = false);
    // Activates the local reminders whose time has come; returns the ringing list.
    std::vector<Rappel> tick();
    std::vector<Rappel> visibles();
    std::vector<Rappel> a_venir();
    std::vector<Rappel> notes();
    // The lists above read in one transaction.
    Instantane instantane();
    Rappel terminer(const std::string& rappel_id);
    // Returns the record as it was before deletion.
    Rappel supprimer(const std::string& rappel_id);
    // `seconds` must be one of REPORTS_AUTORISES (checked before the record is loaded).
    Rappel reporter(const std::string& rappel_id, int seconds);
    Rappel reporter_a(const std::string& rappel_id, Instant moment);
    // Hides for at least one minute without finishing.
    Rappel fermer(const std::string& rappel_id, int minutes = 10);
    // Un-hides every ringing reminder; returns how many changed.
    int afficher_tout();

    // The source is the authority over its alerts, except on a reminder about which a decision
    // of the user still waits to be sent: then only its text, severity and version follow, and
    // one deleted here is not made again. An alert whose version changed shows again even if
    // the user closed it for a while. Whether the store changed.
    bool refleter(const AlerteDistante& alerte);
    // Finishes the open reminders of `source` whose remote id is not in `vus` and about which no
    // decision waits; how many.
    int clore_absentes(const std::string& source, const std::vector<std::string>& vus);

  private:
    // Loads, changes and writes one reminder in one transaction; returns what was written.
    Rappel mettre_a_jour(const std::string& rappel_id, const std::function<void(Rappel&)>& changer);
    Rappel exiger(const std::string& rappel_id);
    void journaliser_action(const Rappel& rappel, const std::string& action,
                            std::optional<std::int64_t> seconds = std::nullopt);
    std::optional<Rappel> reflet(const AlerteDistante& alerte);
    std::vector<Rappel> absentes(const std::string& source, const std::vector<std::string>& vus);
    bool decision_en_attente(const std::string& rappel_id);
    std::vector<Rappel> lister_a_venir();
    std::vector<Rappel> lister_notes();
    std::vector<Rappel> visibles_a(Instant maintenant,
                                   std::optional<Instant>* fin_masquage = nullptr);

    Storage& storage_;
    Horloge now_;
    std::mutex verrou_;
};

}  // namespace qova::core
