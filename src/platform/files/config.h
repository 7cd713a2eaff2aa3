#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/reglages.h"

namespace qova::platform {

// "config.json": the user's settings read over the defaults (core::Reglages::defauts), written
// back atomically. The tree is ordered so a saved file keeps the defaults' order, unknown keys
// after them.
class Config {
  public:
    using Arbre = core::Reglages::Arbre;

    // Never fails because of the file: missing, unreadable, not UTF-8, not JSON, too deeply
    // nested or not an object all give the plain defaults.
    static Config charger(std::filesystem::path chemin);

    // Writes the whole tree to a sibling ".tmp" file, then renames it over `chemin`, so a
    // reader sees the old file or the new one, never half of one. Failures are thrown.
    void sauver() const;

    // The node reached by following `cles` from the root, or `defaut` as soon as a step meets
    // something that is not an object or lacks the key. A null stored in the file is returned
    // as null: callers apply their own fallback.
    Arbre get(std::initializer_list<std::string_view> cles, Arbre defaut = nullptr) const;

    // Merges the object `ajout` into the object `base` in place: objects meeting objects merge
    // recursively, anything else replaces; keys new to `base` are appended.
    static void _fusionner(Arbre& base, Arbre ajout);

    // The settings as the program uses them.
    core::Reglages reglages() const { return core::Reglages::lire(donnees); }

    // Reads the file at `chemin` afresh, lets `changement` set its own keys, saves. A window
    // left open while something else saved (another window, a dialog, another process) never
    // writes back a stale tree. Failures are thrown; nothing is written then.
    static void modifier(const std::filesystem::path& chemin,
                         const std::function<void(core::Changements&)>& changement);

    std::filesystem::path chemin;
    Arbre donnees;
};

}  // namespace qova::platform
