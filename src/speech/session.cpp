/*
 * Checks the engine before opening the microphone, then splits the ending in two: `cloturer`
 * detaches the recording and shares the engine, and the static `terminer` works from those alone,
 * without touching the session.
 */
#include "speech/session.h"

#include "platform/files/fichiers.h"
#include "speech/audio.h"
#include "speech/erreurs.h"

namespace qova::speech {

SessionDictee::SessionDictee(std::shared_ptr<Enregistreur> enregistreur,
                             std::shared_ptr<FournisseurDictee> moteur, long long duree_max)
    : enregistreur(std::move(enregistreur)), moteur(std::move(moteur)), duree_max(duree_max) {}

void SessionDictee::demarrer() {
    if (!moteur->disponible()) throw DicteeIndisponible("dictee.err.non_installee");
    enregistreur->demarrer(duree_valide(duree_max));
    en_cours = true;
}

SessionDictee::Fin SessionDictee::cloturer() {
    // First, so that a failure below never leaves the session stuck recording.
    en_cours = false;
    return {enregistreur->detacher(), moteur};
}

std::string SessionDictee::terminer(Fin fin) {
    if (!fin.enregistrement) throw DicteeIndisponible("dictee.err.aucun");
    const std::filesystem::path wav = fin.enregistrement->arreter();
    // Frees the capture and its buffer before the slow transcription.
    fin.enregistrement.reset();
    // Runs after the text is built or an exception leaves `transcrire`, so the file goes either
    // way.
    struct Menage {
        const std::filesystem::path& wav;
        ~Menage() {
            platform::supprimer(wav);
            rendre_memoire();
        }
    } menage{wav};
    return fin.moteur->transcrire(wav);
}

}  // namespace qova::speech
