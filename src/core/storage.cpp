#include "core/storage.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "core/branding.h"
#include "core/champs_rappel.h"
#include "core/fichier_atomique.h"
#include "core/fichier_systeme.h"
#include "core/migrations.h"

namespace qova::core {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr int DELAI_OCCUPE_MS = 5000;
constexpr const char* MEMOIRE = ":memory:";

// Times are whole seconds: rows of one second (notes typed or imported in a burst) keep the
// order they were written in, which the upsert never changes (it updates the row in place).
constexpr const char* ORDRE = " ORDER BY COALESCE(due_at, created_at), created_at, rowid";

std::string joindre(const std::function<std::string(std::string_view)>& forme,
                    bool seulement_modifiables = false) {
    std::string liste;
    pour_chaque_champ([&](const auto& champ, std::size_t) {
        if (seulement_modifiables && champ.fixe) return;
        liste += (liste.empty() ? "" : ", ") + forme(champ.nom);
    });
    return liste;
}

// Every column, in field order; a write of an existing id keeps the fixed ones.
const std::string COLONNES = joindre([](std::string_view nom) { return std::string(nom); });
const std::string UPSERT =
    "INSERT INTO reminders (" + COLONNES + ") VALUES (" +
    joindre([](std::string_view) { return std::string("?"); }) +
    ") ON CONFLICT (id) DO UPDATE SET " +
    joindre([](std::string_view nom) { return fmt::format("{0} = excluded.{0}", nom); }, true);

template <class T>
void lier(SQLite::Statement& st, const char* nom, const std::optional<T>& valeur) {
    if (valeur)
        st.bind(nom, *valeur);
    else
        st.bind(nom);
}

// Binds the record's fields to the statement's parameters, in field order.
void ecrire(SQLite::Statement& st, const Rappel& r) {
    st.reset();
    pour_chaque_champ([&](const auto& champ, std::size_t rang) {
        const int position = static_cast<int>(rang) + 1;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::int64_t>)
                    st.bind(position, v);
                else
                    st.bind(position);
            },
            valeur_de(r.*champ.membre));
    });
    st.exec();
}

// A query on reminders, prepared directly on the connection: the listings read thousands of
// columns per tick and SQLiteCpp's column objects each cost a shared-pointer copy. Rows are read
// by column name, the indexes looked up once.
class Selection {
  public:
    Selection(SQLite::Database& db, const std::string& sql) : db_(db.getHandle()) {
        int etat = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st_, nullptr);
        if (etat != SQLITE_OK) throw SQLite::Exception(db_, etat);
        for (size_t i = 0; i < NOMS_CHAMPS.size(); ++i) index_[i] = colonne_nommee(NOMS_CHAMPS[i]);
    }
    ~Selection() { sqlite3_finalize(st_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    Selection& lier(std::string_view texte) {
        verifier(sqlite3_bind_text(st_, ++lies_, texte.data(), static_cast<int>(texte.size()),
                                   SQLITE_TRANSIENT));
        return *this;
    }
    Selection& lier(std::int64_t valeur) {
        verifier(sqlite3_bind_int64(st_, ++lies_, valeur));
        return *this;
    }

    std::vector<Rappel> lignes() {
        std::vector<Rappel> out;
        chaque([&](Rappel r) { out.push_back(std::move(r)); });
        return out;
    }

    // Each row in turn, none kept.
    void chaque(const std::function<void(Rappel)>& ligne) {
        int etat;
        while ((etat = sqlite3_step(st_)) == SQLITE_ROW) ligne(rappel());
        if (etat != SQLITE_DONE) throw SQLite::Exception(db_, etat);
    }

    std::optional<Rappel> premiere() {
        auto toutes = lignes();
        if (toutes.empty()) return std::nullopt;
        return std::move(toutes.front());
    }

  private:
    int colonne_nommee(std::string_view nom) const {
        for (int i = 0; i < sqlite3_column_count(st_); ++i)
            if (sqlite3_column_name(st_, i) == nom) return i;
        throw std::logic_error("colonne absente : " + std::string(nom));
    }

    void verifier(int etat) const {
        if (etat != SQLITE_OK) throw SQLite::Exception(db_, etat);
    }

    // The record of the current row, validated like any record built from its map form, and
    // read column by column, so the first unreadable one is the one reported.
    Rappel rappel() const {
        // Every field is read from the row: no new id nor clock reading for the defaults.
        ChampsRappel champs{.id = {}, .created_at = {}, .updated_at = {}};
        LecteurChamps lecteur;
        pour_chaque_champ([&](const auto& champ, std::size_t rang) {
            lecteur.lire(champ, valeur(index_[rang]), champs);
        });
        return lecteur.rappel(std::move(champs));
    }

    ValeurChamp valeur(int colonne) const {
        switch (sqlite3_column_type(st_, colonne)) {
            case SQLITE_NULL:
                return Nul{};
            case SQLITE_INTEGER:
                return std::int64_t{sqlite3_column_int64(st_, colonne)};
            case SQLITE_TEXT: {
                auto octets = reinterpret_cast<const char*>(sqlite3_column_text(st_, colonne));
                return std::string(octets, static_cast<size_t>(sqlite3_column_bytes(st_, colonne)));
            }
            default:
                return AutreType{};
        }
    }

    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int lies_ = 0;
    std::array<int, NOMBRE_CHAMPS> index_{};
};

const std::string SELECTION = "SELECT " + COLONNES + " FROM reminders";

// qova_echu(due_at, microseconds since the epoch): the due-time rule of the engine, in SQL.
void fonction_echu(sqlite3_context* ctx, int, sqlite3_value** args) {
    std::optional<std::string_view> due_at;
    if (sqlite3_value_type(args[0]) != SQLITE_NULL) {
        auto texte = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
        due_at = std::string_view(texte, static_cast<size_t>(sqlite3_value_bytes(args[0])));
    }
    Instant maintenant{std::chrono::microseconds{sqlite3_value_int64(args[1])}};
    sqlite3_result_int(ctx, echu(due_at, maintenant) ? 1 : 0);
}

// SQLite takes a file shorter than its first page for an empty database and would write to
// it: an existing file must at least start like a database and hold one page. The size comes
// from the file's status (SQLite's own file size reads a one-byte file as empty), the header
// through the connection's own file handle: on POSIX, closing any other descriptor of the file
// would drop every lock this process holds on it, and other processes would then rewrite pages
// under a reader that believes it holds a snapshot.
void verifier_entete(SQLite::Database& db, const fs::path& path) {
    constexpr std::string_view MAGIQUE("SQLite format 3\0", 16);
    constexpr std::uintmax_t PLUS_PETITE_PAGE = 512;
    // SQLite reports what else it is; an empty file is a new database.
    std::error_code erreur;
    const auto taille = fs::file_size(path, erreur);
    if (erreur || taille == 0) return;
    sqlite3_file* fichier = nullptr;
    sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_FILE_POINTER, &fichier);
    if (fichier == nullptr || fichier->pMethods == nullptr)
        throw std::runtime_error("file not opened");
    // A short read fills the rest with zeros, which the comparison refuses.
    char entete[16] = {};
    const int lu = fichier->pMethods->xRead(fichier, entete, sizeof entete, 0);
    if (lu != SQLITE_OK && lu != SQLITE_IOERR_SHORT_READ)
        throw std::runtime_error("file header unreadable");
    if (std::string_view(entete, sizeof entete) != MAGIQUE || taille < PLUS_PETITE_PAGE)
        throw std::runtime_error("file is not a database");
}

// Reads the whole file read-only, so that a migration never writes into a damaged one.
void verifier_entier(const fs::path& path) {
    SQLite::Database db(path, SQLite::OPEN_READONLY, DELAI_OCCUPE_MS);
    SQLite::Statement verification(db, "PRAGMA quick_check");
    std::string resultat = verification.executeStep() ? verification.getColumn(0).getString() : "";
    if (resultat != "ok") throw SQLite::Exception(resultat, SQLITE_CORRUPT);
}

// A write cut by a crash in rollback-journal mode (the creation of a new file, or a migration)
// leaves a hot journal that only a writing connection may play back: SQLite's own recovery to
// the last commit, to be done before judging the file.
void retablir_journal(const fs::path& path) {
    fs::path journal = path;
    journal += "-journal";
    std::error_code erreur;
    if (!fs::exists(journal, erreur) || fs::file_size(journal, erreur) == 0) return;
    SQLite::Database db(path, SQLite::OPEN_READWRITE, DELAI_OCCUPE_MS);
    db.exec("PRAGMA schema_version");
}

void ecrire_fichier(const fs::path& chemin, const std::string& contenu) {
    try {
        ecrire_atomique(chemin, contenu);
    } catch (const fs::filesystem_error&) {
        throw std::runtime_error("écriture impossible : " + chemin.string());
    }
}

// SQLite's failures in words the user can act on. Damage is BaseIllisible wherever it is met.
[[noreturn]] void lever(const SQLite::Exception& e, const fs::path& path) {
    const int code = e.getErrorCode() & 0xff;
    const std::string texte = " (" + std::string(e.what()) + ")";
    switch (code) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            throw BaseIllisible(path, e.what());
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw ErreurBase(
                "base de données occupée par un autre programme : réessayez dans "
                "un instant" +
                    texte,
                code, "base.err.occupee");
        case SQLITE_FULL:
            throw ErreurBase("disque plein : la base de données ne peut pas être écrite" + texte,
                             code, "base.err.plein");
        case SQLITE_READONLY:
            throw ErreurBase("base de données en lecture seule : rien ne peut y être écrit" + texte,
                             code, "base.err.lecture_seule");
        case SQLITE_NOMEM:
            throw ErreurBase("mémoire insuffisante" + texte, code, "base.err.memoire");
        case SQLITE_IOERR:
            throw ErreurBase("erreur de lecture ou d'écriture sur le disque" + texte, code,
                             "base.err.disque");
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            throw ErreurBase("la base de données ne peut pas être ouverte" + texte, code,
                             "base.err.ouverture");
        default:
            throw ErreurBase("erreur de la base de données" + texte, code, "base.err.autre");
    }
}

bool non_inscriptible(const fs::path& path) {
    std::error_code absent;
    if (!fs::exists(path, absent)) return false;
    return ecriture_refusee(path);
}

// A read-only file opened by URI: "immutable" when every committed page is in the file itself
// (no WAL left with content), so that SQLite creates no shared-memory file; otherwise plainly
// read-only, as the WAL must then be read.
std::string uri_lecture_seule(const fs::path& path) {
    std::string uri = "file:";
    for (char c : path.string()) {
        if (c == '%' || c == '?' || c == '#')
            uri += fmt::format("%{:02x}", static_cast<unsigned char>(c));
        else
            uri += c;
    }
    std::error_code absent;
    const auto wal = fs::file_size(path.string() + "-wal", absent);
    return uri + (absent || wal == 0 ? "?immutable=1" : "?mode=ro");
}

// The connection of the transaction that this thread runs, if any (Storage::transaction).
struct TransactionEnCours {
    const Storage* storage = nullptr;
    SQLite::Database* db = nullptr;
};
thread_local TransactionEnCours en_cours;

}  // namespace

ErreurBase::ErreurBase(const std::string& message, int code_, std::string cle)
    : ErreurUtilisateur(message, Message{std::move(cle)}), code(code_) {}

BaseIllisible::BaseIllisible(fs::path chemin_, std::string cause_)
    : ErreurUtilisateur("base de données illisible : " + chemin_.string(),
                        Message{"base.err.illisible", {{"chemin", chemin_}}}),
      chemin(std::move(chemin_)),
      cause(std::move(cause_)) {}

json ActionEnAttente::to_dict() const {
    json d = json::object();
    d["action_id"] = action_id;
    d["reminder_id"] = reminder_id;
    d["action"] = action;
    d["expected_version"] = expected_version ? json(*expected_version) : json();
    d["seconds"] = seconds ? json(*seconds) : json();
    d["created_at"] = created_at;
    return d;
}

Storage::Storage(fs::path path, Usage usage) : path_(std::move(path)) {
    const bool memoire = en_memoire();
    if (!memoire && path_.has_parent_path()) fs::create_directories(path_.parent_path());
    try {
        try {
            if (memoire)
                connexion_ = std::make_unique<SQLite::Database>(MEMOIRE, SQLite::OPEN_READWRITE);
            else {
                lecture_seule_ = non_inscriptible(path_);
                if (!lecture_seule_) retablir_journal(path_);
                if (usage == Usage::ponctuel) connexion_ = ouvrir();
            }
            migrate();
            // A kept connection already keeps the WAL between operations.
            if (!connexion_ && !lecture_seule_) garder_ouvert();
        } catch (const SQLite::Exception& e) {
            lever(e, path_);
        }
    } catch (const ErreurBase& e) {
        // Busy, read-only, full disk: the file is sound and the user can act on the cause.
        // Anything else at opening (unopenable file, foreign schema) means the file is unusable.
        if (e.code != SQLITE_BUSY && e.code != SQLITE_LOCKED && e.code != SQLITE_READONLY &&
            e.code != SQLITE_FULL && e.code != SQLITE_NOMEM)
            throw BaseIllisible(path_, e.what());
        throw;
    } catch (const BaseIllisible&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw BaseIllisible(path_, e.what());
    }
}

Storage::~Storage() = default;

bool Storage::en_memoire() const {
    return path_ == MEMOIRE;
}

void Storage::garder_ouvert() {
    veilleur_ = ouvrir();
    // A first read joins the WAL; the connection then stays idle, holding no lock.
    veilleur_->exec("SELECT count(*) FROM schema_migrations");
}

std::unique_ptr<SQLite::Database> Storage::ouvrir() const {
    if (lecture_seule_)
        return std::make_unique<SQLite::Database>(
            uri_lecture_seule(path_),
            SQLite::OPEN_READONLY | SQLite::OPEN_URI | SQLite::OPEN_NOMUTEX, DELAI_OCCUPE_MS);
    // A connection serves one thread at a time (an operation's own, the reader under its lock,
    // a command's only one): SQLite's own locking is not needed.
    return std::make_unique<SQLite::Database>(
        path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
        DELAI_OCCUPE_MS);
}

void Storage::unite(const std::function<void(SQLite::Database&)>& travail, Unite genre) {
    if (en_cours.storage == this) return travail(*en_cours.db);
    if (genre == Unite::lecture && !connexion_) return lire(travail);
    try {
        std::unique_ptr<SQLite::Database> propre;
        if (!connexion_) propre = ouvrir();
        SQLite::Database& db = connexion_ ? *connexion_ : *propre;
        const bool fichier = !en_memoire();
        // The migration switches to WAL only once its work is committed: a file that turns out
        // unusable halfway is rolled back and left exactly as it was.
        if (fichier && !lecture_seule_ && (genre == Unite::lecture || genre == Unite::ecriture))
            db.exec("PRAGMA journal_mode=WAL");
        db.exec("PRAGMA foreign_keys=ON");
        // A writer takes the write lock at once, so that it waits its turn under the busy
        // time-out instead of failing when another writer committed after its first read.
        const bool lit = genre == Unite::lecture || genre == Unite::inspection;
        db.exec(lit ? "BEGIN" : "BEGIN IMMEDIATE");
        try {
            travail(db);
            db.exec("COMMIT");
        } catch (...) {
            db.tryExec("ROLLBACK");
            throw;
        }
        if (!lit) ++ecritures_;
        if (fichier && genre == Unite::migration) db.exec("PRAGMA journal_mode=WAL");
    } catch (const SQLite::Exception& e) {
        lever(e, path_);
    }
}

// Reads share one connection, kept for the life of the store and taken in turn: the memo reads
// its lists every second, and a connection of its own per read would reparse the schema each
// time. Each read is still its own transaction, so it sees every commit made before it.
void Storage::lire(const std::function<void(SQLite::Database&)>& travail) {
    std::lock_guard garde(lecteur_verrou_);
    try {
        if (!lecteur_) {
            lecteur_ = ouvrir();
            if (!lecture_seule_) lecteur_->exec("PRAGMA journal_mode=WAL");
            lecteur_->exec("PRAGMA foreign_keys=ON");
        }
        lecteur_->exec("BEGIN");
        try {
            travail(*lecteur_);
            lecteur_->exec("COMMIT");
        } catch (...) {
            lecteur_->tryExec("ROLLBACK");
            throw;
        }
    } catch (const SQLite::Exception& e) {
        lecteur_.reset();  // the next read starts from a fresh connection
        lever(e, path_);
    }
}

void Storage::lecture(const std::function<void()>& travail) {
    rattacher(travail, Unite::lecture);
}

VersionBase Storage::version() {
    // The own count first: a commit between the two reads then shows as a newer version later.
    VersionBase v{0, ecritures_.load()};
    unite(
        [&](SQLite::Database& db) { v.donnees = db.execAndGet("PRAGMA data_version").getInt64(); },
        Unite::lecture);
    return v;
}

void Storage::transaction(const std::function<void()>& travail) {
    rattacher(travail, Unite::ecriture);
}

void Storage::rattacher(const std::function<void()>& travail, Unite genre) {
    unite(
        [&](SQLite::Database& db) {
            const TransactionEnCours avant = en_cours;
            en_cours = {this, &db};
            try {
                travail();
            } catch (...) {
                en_cours = avant;
                throw;
            }
            en_cours = avant;
        },
        genre);
}

std::set<int> Storage::versions_connues() {
    std::set<int> connues;
    unite(
        [&](SQLite::Database& db) {
            // Reading the schema here is what proves an existing file sound enough to use. The
            // header is judged only once this read holds its lock: a file that another process
            // is creating right now is complete by then.
            db.exec("SELECT count(*) FROM sqlite_master");
            if (!en_memoire()) verifier_entete(db, path_);
            if (!db.tableExists("schema_migrations")) return;
            SQLite::Statement lecture(db, "SELECT version FROM schema_migrations");
            while (lecture.executeStep()) connues.insert(lecture.getColumn(0).getInt());
        },
        Unite::inspection);
    return connues;
}

std::vector<int> Storage::migrate() {
    const auto a_jour = [](const std::set<int>& connues) {
        return std::all_of(MIGRATIONS.begin(), MIGRATIONS.end(),
                           [&](const Migration& m) { return connues.contains(m.version); });
    };
    std::set<int> connues = versions_connues();
    if (a_jour(connues)) return {};
    if (lecture_seule_)
        throw ErreurBase("base de données en lecture seule : elle ne peut pas être mise à jour",
                         SQLITE_READONLY, "base.err.lecture_seule");
    std::error_code absent;
    if (!en_memoire() && fs::file_size(path_, absent) > 0 && !absent) verifier_entier(path_);

    std::vector<int> appliquees;
    unite(
        [&](SQLite::Database& db) {
            db.exec(std::string(CREER_SCHEMA_MIGRATIONS));
            // Read again under the write lock: another process may have migrated meanwhile.
            connues.clear();
            SQLite::Statement lecture(db, "SELECT version FROM schema_migrations");
            while (lecture.executeStep()) connues.insert(lecture.getColumn(0).getInt());
            for (const auto& migration : MIGRATIONS) {
                if (connues.contains(migration.version)) continue;
                for (auto instruction : migration.instructions) db.exec(std::string(instruction));
                SQLite::Statement note(db, "INSERT INTO schema_migrations VALUES (?, ?)");
                note.bind(1, migration.version);
                note.bind(2, iso(maintenant_utc()));
                note.exec();
                appliquees.push_back(migration.version);
            }
        },
        Unite::migration);
    return appliquees;
}

Rappel Storage::upsert(Rappel rappel) {
    rappel.updated_at = a_la_seconde(maintenant_utc());
    unite([&](SQLite::Database& db) {
        SQLite::Statement st(db, UPSERT);
        ecrire(st, rappel);
    });
    return rappel;
}

std::optional<Rappel> Storage::get(const std::string& rappel_id) {
    std::optional<Rappel> trouve;
    unite(
        [&](SQLite::Database& db) {
            trouve = Selection(db, SELECTION + " WHERE id = ?").lier(rappel_id).premiere();
        },
        Unite::lecture);
    return trouve;
}

std::optional<Rappel> Storage::par_remote(const std::string& source, const std::string& remote_id) {
    std::optional<Rappel> trouve;
    unite(
        [&](SQLite::Database& db) {
            trouve = Selection(db, SELECTION + " WHERE source = ? AND remote_id = ?")
                         .lier(source)
                         .lier(remote_id)
                         .premiere();
        },
        Unite::lecture);
    return trouve;
}

std::vector<Rappel> Storage::lister(const std::vector<Statut>& statuts, const std::string& source,
                                    std::optional<Nature> kind) {
    std::vector<Rappel> lignes;
    parcourir([&](Rappel r) { lignes.push_back(std::move(r)); }, statuts, source, kind);
    return lignes;
}

void Storage::parcourir(const std::function<void(Rappel)>& ligne,
                        const std::vector<Statut>& statuts, const std::string& source,
                        std::optional<Nature> kind) {
    std::string sql = SELECTION;
    std::vector<std::string> conditions;
    if (!statuts.empty()) {
        std::string marques;
        for (size_t i = 0; i < statuts.size(); ++i) marques += i ? ", ?" : "?";
        conditions.push_back("status IN (" + marques + ")");
    }
    if (!source.empty()) conditions.push_back("source = ?");
    if (kind) conditions.push_back("kind = ?");
    for (size_t i = 0; i < conditions.size(); ++i) sql += (i ? " AND " : " WHERE ") + conditions[i];
    sql += ORDRE;

    unite(
        [&](SQLite::Database& db) {
            Selection selection(db, sql);
            for (const Statut statut : statuts) selection.lier(texte(statut));
            if (!source.empty()) selection.lier(source);
            if (kind) selection.lier(texte(*kind));
            selection.chaque(ligne);
        },
        Unite::lecture);
}

std::vector<Rappel> Storage::lister_echus(Instant maintenant) {
    std::vector<Rappel> lignes;
    unite(
        [&](SQLite::Database& db) {
            db.createFunction("qova_echu", 2, true, nullptr, fonction_echu);
            lignes = Selection(db, SELECTION +
                                       " WHERE status IN ('scheduled', 'snoozed') AND source = ? "
                                       "AND kind = ? AND qova_echu(due_at, ?)" +
                                       ORDRE)
                         .lier(SOURCE_LOCALE)
                         .lier(texte(Nature::reminder))
                         .lier(std::int64_t{maintenant.time_since_epoch().count()})
                         .lignes();
        },
        Unite::lecture);
    return lignes;
}

void Storage::supprimer(const std::string& rappel_id) {
    unite([&](SQLite::Database& db) {
        SQLite::Statement st(db, "DELETE FROM reminders WHERE id = ?");
        st.bind(1, rappel_id);
        st.exec();
    });
}

void Storage::queue_action(const std::string& action_id, const std::string& reminder_id,
                           const std::string& action, std::optional<std::int64_t> expected_version,
                           std::optional<std::int64_t> seconds) {
    unite([&](SQLite::Database& db) {
        SQLite::Statement st(db,
                             "INSERT OR IGNORE INTO pending_actions (action_id, reminder_id, "
                             "action, expected_version, seconds, created_at) VALUES (:action_id, "
                             ":reminder_id, :action, :expected_version, :seconds, :created_at)");
        st.bind(":action_id", action_id);
        st.bind(":reminder_id", reminder_id);
        st.bind(":action", action);
        lier(st, ":expected_version", expected_version);
        lier(st, ":seconds", seconds);
        st.bind(":created_at", iso(maintenant_utc()));
        st.exec();
    });
}

std::vector<ActionEnAttente> Storage::pending_actions() {
    std::vector<ActionEnAttente> actions;
    unite(
        [&](SQLite::Database& db) {
            SQLite::Statement st(db,
                                 "SELECT action_id, reminder_id, action, expected_version, "
                                 "seconds, created_at FROM pending_actions ORDER BY created_at");
            auto entier = [&](const char* nom) -> std::optional<std::int64_t> {
                auto c = st.getColumn(nom);
                if (c.isNull()) return std::nullopt;
                return c.getInt64();
            };
            while (st.executeStep()) {
                actions.push_back({st.getColumn("action_id").getString(),
                                   st.getColumn("reminder_id").getString(),
                                   st.getColumn("action").getString(), entier("expected_version"),
                                   entier("seconds"), st.getColumn("created_at").getString()});
            }
        },
        Unite::lecture);
    return actions;
}

void Storage::complete_action(const std::string& action_id) {
    unite([&](SQLite::Database& db) {
        SQLite::Statement st(db, "DELETE FROM pending_actions WHERE action_id = ?");
        st.bind(1, action_id);
        st.exec();
    });
}

fs::path Storage::sauvegarder(const fs::path& destination) {
    if (destination.has_parent_path()) fs::create_directories(destination.parent_path());
    try {
        std::unique_ptr<SQLite::Database> propre;
        if (!connexion_) propre = ouvrir();
        SQLite::Database& source = connexion_ ? *connexion_ : *propre;
        // Into a new file renamed over the destination: a failed copy never leaves half a base.
        remplacer_fichier(destination, [&](const fs::path& temporaire) {
            SQLite::Database copie(temporaire, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                   DELAI_OCCUPE_MS);
            SQLite::Backup sauvegarde(copie, source);
            int etat = sauvegarde.executeStep(-1);
            if (etat != SQLITE_DONE) throw SQLite::Exception(sqlite3_errstr(etat), etat);
        });
    } catch (const SQLite::Exception& e) {
        lever(e, path_);
    }
    return destination;
}

json Storage::exporter() {
    json rappels = json::array();
    for (const auto& r : lister()) rappels.push_back(r.to_dict());
    json d = json::object();
    d["produit"] = std::string(PRODUCT_NAME);
    d["format"] = 1;
    d["exporte_le"] = iso(maintenant_utc());
    d["rappels"] = std::move(rappels);
    return d;
}

bool Storage::est_fichier_de_la_base(const fs::path& chemin) const {
    if (en_memoire()) return false;
    for (const char* suffixe : {"", "-wal", "-shm", "-journal"}) {
        std::error_code erreur;
        if (fs::equivalent(chemin, path_.string() + suffixe, erreur)) return true;
    }
    return false;
}

fs::path Storage::exporter_fichier(const fs::path& chemin) {
    if (est_fichier_de_la_base(chemin))
        throw std::invalid_argument("export refusé : " + chemin.string() +
                                    " est la base de données elle-même");
    if (fs::is_directory(chemin))
        throw std::invalid_argument("export refusé : " + chemin.string() + " est un dossier");
    ecrire_fichier(chemin, exporter().dump(2, ' ', false) + "\n");
    return chemin;
}

int Storage::importer(const json& donnees) {
    auto format = donnees.is_object() ? donnees.find("format") : donnees.end();
    if (format == donnees.end() || !format->is_number_integer() || format->get<std::int64_t>() != 1)
        throw std::invalid_argument("Format d'export inconnu");
    auto liste = donnees.find("rappels");
    if (liste == donnees.end()) return 0;
    if (!liste->is_array()) throw std::invalid_argument("« rappels » doit être une liste");

    // One transaction for speed; the first invalid element stops the loop and the elements
    // before it are committed, as if each had been written on its own.
    int compte = 0;
    std::exception_ptr erreur;
    unite([&](SQLite::Database& db) {
        SQLite::Statement st(db, UPSERT);
        const Horodatage maintenant = a_la_seconde(maintenant_utc());
        for (const auto& element : *liste) {
            try {
                Rappel r = Rappel::from_dict(element);
                r.updated_at = maintenant;
                ecrire(st, r);
            } catch (...) {
                // Some failures end the transaction itself: nothing is left to keep.
                if (sqlite3_get_autocommit(db.getHandle())) throw;
                erreur = std::current_exception();
                return;
            }
            ++compte;
        }
    });
    if (erreur) std::rethrow_exception(erreur);
    return compte;
}

}  // namespace qova::core
