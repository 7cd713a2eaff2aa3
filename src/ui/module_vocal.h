#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/tk/widget.h"

namespace qova::ui {

// How a speech-model download ended.
struct IssueModele {
    enum class Genre { installe, annule, echec };
    Genre genre = Genre::echec;
    std::string raison;  // the failure's message, in the user's language
};

// The download itself, run on a worker thread: reports (bytes read, total or 0), polls the
// cancel flag, and tells how it ended without throwing.
using TravailModele =
    std::function<IssueModele(const std::function<void(std::uint64_t, std::uint64_t)>& progression,
                              const std::function<bool()>& annuler)>;
// Starts a named background thread.
using LancerFil = std::function<void(std::string nom, std::function<void()> travail)>;

// Asks the user, modal over `parent`, whether to download the speech model (saying, when no
// digest is pinned for it, that its publisher lists none to check it against); on "yes", shows a
// progress window with a cancel button while `travail` runs on a worker thread. `apres` is
// called exactly once on the user-interface thread: true when the model was installed, false
// when refused, cancelled or failed (a failure is first shown in an error box). Returns once
// the question is answered.
void proposer_module_vocal(const tk::Widget& parent, bool empreinte_epinglee, TravailModele travail,
                           LancerFil lancer, std::function<void(bool)> apres);

}  // namespace qova::ui
