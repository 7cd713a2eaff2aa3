#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/rappel.h"
#include "core/temps.h"

namespace qova::ai {
class FournisseurIA;
}

namespace qova::app {

// What a sentence means once understood: the task, its due instant (absent for a memo), its
// severity, and whether the AI supplied the due time.
struct Comprehension {
    std::string body;
    std::optional<core::Instant> due_at;
    core::Niveau severity = core::Niveau::normal;
    bool par_ia = false;

    bool operator==(const Comprehension&) const = default;
};

// The analyser decides alone whenever it can; the provider only completes a sentence whose
// time expression it could not settle, and a sentence without any time word never gets a due
// time. Any failure of the provider falls back on the analyser's result. Blocking; just before
// it waits for the provider, `avant_ia` is given that fallback result.
Comprehension _comprendre(const std::string& texte, ai::FournisseurIA& ia,
                          std::optional<core::Instant> now = std::nullopt,
                          const std::function<void(const Comprehension& repli)>& avant_ia = {});

// The confirmation of a created or changed reminder, with its body cut to 40 characters.
std::string _message_creation(const core::Rappel& r);

}  // namespace qova::app
