/*
 * Passes each refresh on to the window: the display state takes the ringing list first, because
 * its answer and its visibility then decide between waking, showing and hiding.
 */
#include "ui/canal_bureau.h"

namespace qova::ui {

CanalBureau::CanalBureau(WindowManager& fenetre, core::EtatPinlet& etat)
    : fenetre_(fenetre), etat_(etat) {}

void CanalBureau::notifier(const core::Instantane& vue,
                           const core::ChangementSonnerie& changement) {
    const bool reveil = etat_.rappels(vue.sonnent, changement.nouveau());
    fenetre_.afficher(vue.sonnent, vue.a_venir, vue.notes);
    if (reveil)
        fenetre_.raise_for_alert();
    else if (etat_.visible())
        fenetre_.show();
    else
        fenetre_.hide();
}

}  // namespace qova::ui
