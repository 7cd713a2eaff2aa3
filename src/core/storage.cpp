#include "core/storage.h"

#include <sqlite3.h>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "core/branding.h"
#include "core/migrations.h"

namespace qova::core {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr int DELAI_OCCUPE_MS = 5000;
constexpr const char* MEMOIRE = ":memory:";

constexpr const char* COLONNES =
    "body, title, severity, status, due_at, source, remote_id, remote_version, hidden_until, "
    "kind, id, created_at, updated_at";
constexpr const char* ORDRE = " ORDER BY COALESCE(due_at, created_at), created_at, id";

constexpr const char* UPSERT =
    "INSERT INTO reminders (body, title, severity, status, due_at, source, remote_id, "
    "remote_version, hidden_until, kind, id, created_at, updated_at) VALUES (:body, :title, "
    ":severity, :status, :due_at, :source, :remote_id, :remote_version, :hidden_until, :kind, "
    ":id, :created_at, :updated_at) "
    "ON CONFLICT (id) DO UPDATE SET body = excluded.body, title = excluded.title, "
    "severity = excluded.severity, status = excluded.status, due_at = excluded.due_at, "
    "remote_version = excluded.remote_version, hidden_until = excluded.hidden_until, "
    "kind = excluded.kind, updated_at = excluded.updated_at";

template <class T>
void lier(SQLite::Statement& st, const char* nom, const std::optional<T>& valeur) {
    if (valeur)
        st.bind(nom, *valeur);
    else
        st.bind(nom);
}

void ecrire(SQLite::Statement& st, const Rappel& r) {
    st.reset();
    st.bind(":body", r.body);
    st.bind(":title", r.title);
    st.bind(":severity", r.severity);
    st.bind(":status", r.status);
    lier(st, ":due_at", r.due_at);
    st.bind(":source", r.source);
    lier(st, ":remote_id", r.remote_id);
    lier(st, ":remote_version", r.remote_version);
    lier(st, ":hidden_until", r.hidden_until);
    st.bind(":kind", r.kind);
    st.bind(":id", r.id);
    st.bind(":created_at", r.created_at);
    st.bind(":updated_at", r.updated_at);
    st.exec();
}

// Reads rows by column name, the indexes looked up once per statement.
class LecteurLignes {
  public:
    explicit LecteurLignes(SQLite::Statement& st) : st_(st) {
        for (size_t i = 0; i < NOMS.size(); ++i) index_[i] = st.getColumnIndex(NOMS[i]);
    }

    // The record of the current row, validated like any record built from its map form.
    Rappel rappel() const {
        return Rappel({.body = texte(0),
                       .title = texte(1),
                       .severity = texte(2),
                       .status = texte(3),
                       .due_at = facultatif(4),
                       .source = texte(5),
                       .remote_id = facultatif(6),
                       .remote_version = entier(7),
                       .hidden_until = facultatif(8),
                       .kind = texte(9),
                       .id = texte(10),
                       .created_at = texte(11),
                       .updated_at = texte(12)});
    }

  private:
    static constexpr std::array<const char*, 13> NOMS{
        "body",   "title",      "severity",       "status",       "due_at",
        "source", "remote_id",  "remote_version", "hidden_until", "kind",
        "id",     "created_at", "updated_at"};

    SQLite::Column colonne(int i) const { return st_.getColumn(index_[i]); }

    std::string texte(int i) const {
        auto c = colonne(i);
        if (!c.isText()) throw champ_invalide(NOMS[i], "texte");
        return c.getString();
    }
    std::optional<std::string> facultatif(int i) const {
        if (colonne(i).isNull()) return std::nullopt;
        return texte(i);
    }
    std::optional<std::int64_t> entier(int i) const {
        auto c = colonne(i);
        if (c.isNull()) return std::nullopt;
        if (!c.isInteger()) throw champ_invalide(NOMS[i], "entier ou null");
        return c.getInt64();
    }

    SQLite::Statement& st_;
    std::array<int, 13> index_{};
};

std::vector<Rappel> tous(SQLite::Statement& st) {
    std::vector<Rappel> out;
    LecteurLignes lecteur(st);
    while (st.executeStep()) out.push_back(lecteur.rappel());
    return out;
}

std::optional<Rappel> premier(SQLite::Statement& st) {
    auto lignes = tous(st);
    if (lignes.empty()) return std::nullopt;
    return std::move(lignes.front());
}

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

// Opens read-only and checks the whole file, so that nothing is written to a file that turns
// out to be damaged or not a database.
void verifier_lisible(const fs::path& path) {
    // SQLite takes a file shorter than its header for an empty database and would write to it.
    if (fs::is_regular_file(path)) {
        char entete[16] = {};
        std::ifstream(path, std::ios::binary).read(entete, sizeof entete);
        if (std::string_view(entete, sizeof entete) != std::string_view("SQLite format 3\0", 16))
            throw std::runtime_error("file is not a database");
    }
    SQLite::Database db(path, SQLite::OPEN_READONLY, DELAI_OCCUPE_MS);
    SQLite::Statement verification(db, "PRAGMA quick_check");
    std::string resultat = verification.executeStep() ? verification.getColumn(0).getString() : "";
    if (resultat != "ok") throw std::runtime_error(resultat);
}

// A missing or empty file is a new database; anything else must prove readable first.
bool a_verifier(const fs::path& path) {
    std::error_code erreur;
    if (!fs::exists(path, erreur)) return false;
    return !fs::is_regular_file(path, erreur) || fs::file_size(path, erreur) > 0;
}

void ecrire_fichier(const fs::path& chemin, const std::string& contenu) {
    fs::path temporaire = chemin;
    temporaire += ".tmp";
    {
        std::ofstream out(temporaire, std::ios::binary | std::ios::trunc);
        out << contenu;
        out.close();
        if (!out) {
            std::error_code ignore;
            fs::remove(temporaire, ignore);
            throw std::runtime_error("écriture impossible : " + chemin.string());
        }
    }
    fs::rename(temporaire, chemin);
}

}  // namespace

BaseIllisible::BaseIllisible(fs::path chemin_, std::string cause_)
    : std::runtime_error("base de données illisible : " + chemin_.string()),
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

Storage::Storage(fs::path path) : path_(std::move(path)) {
    bool memoire = path_ == MEMOIRE;
    if (!memoire && path_.has_parent_path()) fs::create_directories(path_.parent_path());
    try {
        if (memoire)
            memoire_ = std::make_unique<SQLite::Database>(MEMOIRE, SQLite::OPEN_READWRITE);
        else if (a_verifier(path_))
            verifier_lisible(path_);
        migrate();
    } catch (const std::runtime_error& e) {
        throw BaseIllisible(path_, e.what());
    }
}

Storage::~Storage() = default;

std::unique_ptr<SQLite::Database> Storage::ouvrir() const {
    return std::make_unique<SQLite::Database>(path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                              DELAI_OCCUPE_MS);
}

void Storage::unite(const std::function<void(SQLite::Database&)>& travail, Unite genre) {
    std::unique_ptr<SQLite::Database> propre;
    if (!memoire_) propre = ouvrir();
    SQLite::Database& db = memoire_ ? *memoire_ : *propre;
    // The migration switches to WAL only once its work is committed: a file that turns out
    // unusable halfway is rolled back and left exactly as it was.
    if (propre && genre != Unite::migration) db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA foreign_keys=ON");
    // A writer takes the write lock at once, so that it waits its turn under the busy time-out
    // instead of failing when another writer committed after its first read.
    db.exec(genre == Unite::lecture ? "BEGIN" : "BEGIN IMMEDIATE");
    try {
        travail(db);
        db.exec("COMMIT");
    } catch (...) {
        db.tryExec("ROLLBACK");
        throw;
    }
    if (propre && genre == Unite::migration) db.exec("PRAGMA journal_mode=WAL");
}

std::vector<int> Storage::migrate() {
    std::vector<int> appliquees;
    unite(
        [&](SQLite::Database& db) {
            db.exec(std::string(CREER_SCHEMA_MIGRATIONS));
            std::set<int> connues;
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
    rappel.updated_at = iso(maintenant_utc());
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
            SQLite::Statement st(
                db, std::string("SELECT ") + COLONNES + " FROM reminders WHERE id = ?");
            st.bind(1, rappel_id);
            trouve = premier(st);
        },
        Unite::lecture);
    return trouve;
}

std::optional<Rappel> Storage::par_remote(const std::string& source, const std::string& remote_id) {
    std::optional<Rappel> trouve;
    unite(
        [&](SQLite::Database& db) {
            SQLite::Statement st(db, std::string("SELECT ") + COLONNES +
                                         " FROM reminders WHERE source = ? AND remote_id = ?");
            st.bind(1, source);
            st.bind(2, remote_id);
            trouve = premier(st);
        },
        Unite::lecture);
    return trouve;
}

std::vector<Rappel> Storage::lister(const std::vector<std::string>& statuts,
                                    const std::string& source, const std::string& kind) {
    std::string sql = std::string("SELECT ") + COLONNES + " FROM reminders";
    std::vector<std::string> conditions;
    if (!statuts.empty()) {
        std::string marques;
        for (size_t i = 0; i < statuts.size(); ++i) marques += i ? ", ?" : "?";
        conditions.push_back("status IN (" + marques + ")");
    }
    if (!source.empty()) conditions.push_back("source = ?");
    if (!kind.empty()) conditions.push_back("kind = ?");
    for (size_t i = 0; i < conditions.size(); ++i) sql += (i ? " AND " : " WHERE ") + conditions[i];
    sql += ORDRE;

    std::vector<Rappel> lignes;
    unite(
        [&](SQLite::Database& db) {
            SQLite::Statement st(db, sql);
            int n = 0;
            for (const auto& statut : statuts) st.bind(++n, statut);
            if (!source.empty()) st.bind(++n, source);
            if (!kind.empty()) st.bind(++n, kind);
            lignes = tous(st);
        },
        Unite::lecture);
    return lignes;
}

std::vector<Rappel> Storage::lister_echus(Instant maintenant) {
    std::vector<Rappel> lignes;
    unite(
        [&](SQLite::Database& db) {
            db.createFunction("qova_echu", 2, true, nullptr, fonction_echu);
            SQLite::Statement st(db, std::string("SELECT ") + COLONNES +
                                         " FROM reminders WHERE status IN ('scheduled', "
                                         "'snoozed') AND source = ? AND kind = ? AND "
                                         "qova_echu(due_at, ?)" +
                                         ORDRE);
            st.bind(1, std::string(SOURCE_LOCALE));
            st.bind(2, std::string(RAPPEL));
            st.bind(3, static_cast<std::int64_t>(maintenant.time_since_epoch().count()));
            lignes = tous(st);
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
    std::unique_ptr<SQLite::Database> propre;
    if (!memoire_) propre = ouvrir();
    SQLite::Database& source = memoire_ ? *memoire_ : *propre;
    SQLite::Database copie(destination, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                           DELAI_OCCUPE_MS);
    SQLite::Backup sauvegarde(copie, source);
    int etat = sauvegarde.executeStep(-1);
    if (etat != SQLITE_DONE) throw SQLite::Exception(sqlite3_errstr(etat), etat);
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

fs::path Storage::exporter_fichier(const fs::path& chemin) {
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
        std::string maintenant = iso(maintenant_utc());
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
