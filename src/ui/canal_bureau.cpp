#include "ui/canal_bureau.h"

#include "core/moteur.h"

namespace qova::ui {

CanalBureau::CanalBureau(FenetreBureau& fenetre, core::EtatPinlet& etat,
                         core::MoteurRappels* moteur)
    : fenetre_(fenetre), etat_(etat), moteur_(moteur) {}

void CanalBureau::notifier(const std::vector<core::Rappel>& rappels_visibles) {
    const bool reveil = etat_.rappels(rappels_visibles);
    std::vector<core::Rappel> a_venir, notes;
    if (moteur_) {
        a_venir = moteur_->a_venir();
        notes = moteur_->notes();
    }
    fenetre_.afficher(rappels_visibles, a_venir, notes);
    if (reveil)
        fenetre_.raise_for_alert();
    else if (etat_.visible())
        fenetre_.show();
    else
        fenetre_.hide();
}

}  // namespace qova::ui
