#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/message.h"
#include "core/rappel.h"

namespace SQLite {
class Database;
}

namespace qova::core {

// The database exists but cannot be used (not a database, damaged, unopenable, locked beyond the
// time-out). The file is left exactly as it was: it may hold recoverable data.
class BaseIllisible : public ErreurUtilisateur {
  public:
    BaseIllisible(std::filesystem::path chemin, std::string cause);
    std::filesystem::path chemin;
    std::string cause;
};

// Any other database failure, told in French for the log: the cause the user can act on
// (disque plein, lecture seule, occupée, mémoire insuffisante...) then the library's own text;
// the same cause, without the library's text, as the key a window shows. `code` is SQLite's
// primary result code.
class ErreurBase : public ErreurUtilisateur {
  public:
    ErreurBase(const std::string& message, int code, std::string cle);
    int code;
};

// Which state of the store a reader saw: it differs as soon as anything was committed since,
// by this process or another one.
struct VersionBase {
    std::int64_t donnees = 0;     // SQLite's data_version, bumped by other connections' commits
    std::uint64_t ecritures = 0;  // this store's own commits (the one connection of ":memory:")
    bool operator==(const VersionBase&) const = default;
};

// A decision about a mirrored reminder, waiting for the sync backend.
struct ActionEnAttente {
    std::string action_id;
    std::string reminder_id;
    std::string action;
    std::optional<std::int64_t> expected_version;
    std::optional<std::int64_t> seconds;
    std::string created_at;

    nlohmann::ordered_json to_dict() const;
    bool operator==(const ActionEnAttente&) const = default;
};

// Who uses a store in file mode. `partage`: any thread may call any operation at any time, each
// operation on a connection of its own. `ponctuel`: only the thread that made the store, for a
// few operations (a command of the command line): one connection serves them all, so the schema
// is read once. ":memory:" always keeps one connection, for the thread that made the store.
enum class Usage { partage, ponctuel };

// The reminders and the pending-action queue in one SQLite database.
class Storage {
  public:
    // Creates the parent folder, opens and migrates. Throws BaseIllisible for a file that is
    // not a database, is damaged or cannot be opened; ErreurBase for a store that is busy beyond
    // the time-out, read-only while a migration is due, or on a full disk. Only the header and
    // the schema are read here: damage found later by an operation is BaseIllisible too.
    explicit Storage(std::filesystem::path path, Usage usage = Usage::partage);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The versions applied by this call, ascending. Takes the write lock only when one is due,
    // after a full check of an existing file, so readers and writers of an up-to-date store are
    // never held up by an opening.
    std::vector<int> migrate();

    // Runs `travail` with every operation of this store made on this thread inside one write
    // transaction (BEGIN IMMEDIATE), so that a read and the write that depends on it cannot be
    // split by another process. Nothing of it is written when `travail` throws.
    void transaction(const std::function<void()>& travail);

    // Runs `travail` with every read of this store made on this thread inside one read
    // transaction on the kept reading connection, so that several lists show one state.
    void lecture(const std::function<void()>& travail);
    // Cheap to poll: a reader that keeps the version it saw knows when there is nothing new.
    // Inside `lecture`, the state that transaction reads (or an older one, never a newer one).
    VersionBase version();

    // Inserts, or updates every column but id, source, remote_id and created_at.
    Rappel upsert(Rappel rappel);
    std::optional<Rappel> get(const std::string& rappel_id);
    std::optional<Rappel> par_remote(const std::string& source, const std::string& remote_id);
    // Each filter applies only when given (a list or source not empty); ordered by due time (or
    // creation time), creation time, id, all compared as text.
    std::vector<Rappel> lister(const std::vector<Statut>& statuts = {},
                               const std::string& source = "",
                               std::optional<Nature> kind = std::nullopt);
    // The same rows handed one by one to `ligne`, inside the read: a listing of many thousands
    // holds none of them.
    void parcourir(const std::function<void(Rappel)>& ligne,
                   const std::vector<Statut>& statuts = {}, const std::string& source = "",
                   std::optional<Nature> kind = std::nullopt);
    // The local reminders ("scheduled" or "snoozed", not memos) whose due time is absent,
    // unreadable or reached at `maintenant`, in the order of `lister`.
    std::vector<Rappel> lister_echus(Instant maintenant);
    void supprimer(const std::string& rappel_id);

    // Keeps the first action of a given id.
    void queue_action(const std::string& action_id, const std::string& reminder_id,
                      const std::string& action, std::optional<std::int64_t> expected_version,
                      std::optional<std::int64_t> seconds = std::nullopt);
    std::vector<ActionEnAttente> pending_actions();
    void complete_action(const std::string& action_id);

    // A consistent copy through SQLite's online backup, even while others write.
    std::filesystem::path sauvegarder(const std::filesystem::path& destination);

    // Whether `chemin` leads, under whatever name or link, to this store's database or one of
    // its companion files: those are reached only through SQLite, never read or written aside.
    bool est_fichier_de_la_base(const std::filesystem::path& chemin) const;

    nlohmann::ordered_json exporter();
    std::filesystem::path exporter_fichier(const std::filesystem::path& chemin);
    // Writes the elements in order; at the first invalid one, those before it stay written and
    // its error goes to the caller.
    int importer(const nlohmann::ordered_json& donnees);

  private:
    // Runs `travail` in one transaction on a connection of its own (file mode), committing on
    // success and rolling back on any error.
    // `inspection` reads without switching the journal mode: nothing is written to a file not
    // yet known to be ours.
    enum class Unite { lecture, ecriture, migration, inspection };
    // The versions already recorded, read without taking the write lock.
    std::set<int> versions_connues();
    void unite(const std::function<void(SQLite::Database&)>& travail,
               Unite genre = Unite::ecriture);
    void lire(const std::function<void(SQLite::Database&)>& travail);
    // Makes every operation of this thread run in one unit of `genre` until `travail` returns.
    void rattacher(const std::function<void()>& travail, Unite genre);
    std::unique_ptr<SQLite::Database> ouvrir() const;
    bool en_memoire() const;

    // In file mode, an idle connection held for the life of the store, never used for work: the
    // operations' own connections are then never the last one, so closing them does not
    // checkpoint and remove the WAL each time (a checkpoint costs two disk syncs). SQLite still
    // checkpoints as the WAL grows, and the last connection of the last store checkpoints it.
    void garder_ouvert();

    std::filesystem::path path_;
    // A file this process may not write: read without creating anything beside it, since
    // the WAL's companion files would take its mode and stop later openings once it is
    // writable again.
    bool lecture_seule_ = false;
    // The one connection of ":memory:" or of a store in `Usage::ponctuel`; empty otherwise.
    std::unique_ptr<SQLite::Database> connexion_;
    std::unique_ptr<SQLite::Database> veilleur_;
    // The connection every read outside a transaction uses, one read at a time.
    std::mutex lecteur_verrou_;
    std::unique_ptr<SQLite::Database> lecteur_;
    std::atomic<std::uint64_t> ecritures_ = 0;
};

}  // namespace qova::core
