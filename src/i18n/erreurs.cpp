/*
 * Chooses the user's text by the exception's dynamic type, so callers must pass the caught object
 * by reference: a sliced copy would lose its message.
 */
#include "i18n/erreurs.h"

#include "core/message.h"
#include "i18n/traduction.h"
#include "platform/system/journal.h"

namespace qova::i18n {

std::string texte_erreur(const std::exception& erreur) {
    if (const auto* connue = dynamic_cast<const core::ErreurUtilisateur*>(&erreur))
        return t(connue->message());
    platform::journal("pinlet")->error("erreur sans message pour l'utilisateur : {}",
                                       erreur.what());
    return t("erreur.inattendue");
}

}  // namespace qova::i18n
