#pragma once

#include <exception>
#include <string>

namespace qova::i18n {

// The text a window, the status line or a dialog shows for a failure, in the user's language:
// the failure's own message when it carries one, else a generic text, the detail then going to
// the log only.
std::string texte_erreur(const std::exception& erreur);

}  // namespace qova::i18n
