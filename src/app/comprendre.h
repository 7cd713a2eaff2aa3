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

// Whether the AI was asked for a sentence, and whether it could be reached.
enum class AppelIA { aucun, repondu, injoignable };

// What a sentence means once understood: the task, its due instant (absent for a memo), its
// severity, whether the AI supplied the due time, and how asking it went.
struct Comprehension {
    std::string body;
    std::optional<core::Instant> due_at;
    core::Niveau severity = core::Niveau::normal;
    bool par_ia = false;
    AppelIA appel_ia = AppelIA::aucun;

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
// What replaces it when the AI could not be reached: the reminder was kept without it.
std::string _message_ia_injoignable(const core::Rappel& r);

// Says an AI outage once: the first unreachable call is told, the next ones are not, until
// the AI answers again (or is replaced).
class PanneIA {
  public:
    // Whether this call's outcome is the start of an outage, to be told to the user.
    bool a_signaler(AppelIA appel);

  private:
    bool en_panne_ = false;
};

}  // namespace qova::app
