#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qova::ui {

// "config.json" as the settings window and the assistant write it. Each change reads the file
// afresh and touches only the keys it owns, so a window left open while something else saved
// (the assistant, a dialog, another tab) never writes back a stale tree.
struct ConfigFichier {
    std::filesystem::path chemin;
    // The file's tree over the defaults.
    std::function<nlohmann::ordered_json()> lire;
    // Writes the tree atomically; failures are thrown.
    std::function<void(const nlohmann::ordered_json&)> ecrire;

    // Reads, applies `changement`, writes. Failures are thrown; nothing is written then.
    void modifier(const std::function<void(nlohmann::ordered_json&)>& changement) const;
};

// The object under `cle` of `arbre`, made an object first when it is anything else.
nlohmann::ordered_json& section(nlohmann::ordered_json& arbre, const char* cle);

// A whole number typed in a form, for a setting where 0 or nothing means `defaut` and values
// below `minimum` are raised to it; larger values are kept as typed. A value beyond int counts
// as the largest int, so later arithmetic never overflows. Anything that is not a whole number
// throws std::invalid_argument.
int entier_formulaire(const std::string& texte, int defaut, int minimum);

}  // namespace qova::ui
