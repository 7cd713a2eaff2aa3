/*
 * Holds the database schema as an ordered list of SQL steps. The first builds the reminder and
 * pending-action tables; the second adds a kind to each reminder and reclassifies those without a
 * due time, so it needs the first one's columns.
 */
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace qova::core {

// A numbered step of the schema history, applied once, its statements in order.
struct Migration {
    int version;
    // Only a view: the array behind it must outlive it, as the constants below do.
    std::span<const std::string_view> instructions;
};

inline constexpr std::string_view CREER_SCHEMA_MIGRATIONS =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    "version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)";

// The unique index leaves out rows whose remote_id is NULL, so local reminders never collide while
// a (source, remote_id) pair can occur only once.
inline constexpr std::array<std::string_view, 4> MIGRATION_1{
    "CREATE TABLE reminders ("
    "id TEXT PRIMARY KEY, "
    "body TEXT NOT NULL, "
    "title TEXT NOT NULL DEFAULT '', "
    "severity TEXT NOT NULL DEFAULT 'normal', "
    "status TEXT NOT NULL, "
    "due_at TEXT, "
    "source TEXT NOT NULL DEFAULT 'local', "
    "remote_id TEXT, "
    "remote_version INTEGER, "
    "hidden_until TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL)",
    "CREATE UNIQUE INDEX reminders_remote ON reminders (source, remote_id) "
    "WHERE remote_id IS NOT NULL",
    "CREATE INDEX reminders_status ON reminders (status)",
    "CREATE TABLE pending_actions ("
    "action_id TEXT PRIMARY KEY, "
    "reminder_id TEXT NOT NULL, "
    "action TEXT NOT NULL, "
    "expected_version INTEGER, "
    "seconds INTEGER, "
    "created_at TEXT NOT NULL)",
};

// Memos used to be reminders without a due time; they become "voro" and stop ringing.
inline constexpr std::array<std::string_view, 4> MIGRATION_2{
    "ALTER TABLE reminders ADD COLUMN kind TEXT NOT NULL DEFAULT 'reminder'",
    "UPDATE reminders SET kind = 'voro' WHERE due_at IS NULL",
    "UPDATE reminders SET status = 'scheduled' WHERE kind = 'voro' AND status = 'active'",
    "CREATE INDEX reminders_due ON reminders (due_at)",
};

// Versions ascend, and the size in the type must grow with each step added.
inline constexpr std::array<Migration, 2> MIGRATIONS{{{1, MIGRATION_1}, {2, MIGRATION_2}}};

}  // namespace qova::core
