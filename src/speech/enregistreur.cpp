#include "speech/enregistreur.h"

#include <utility>

#include "platform/system/journal.h"
#include "platform/system/systeme.h"
#include "speech/audio.h"
#include "speech/erreurs.h"
#include "speech/portaudio.h"

namespace qova::speech {
namespace {

enum class Voie { arecord, portaudio, aucune };

// arecord is the tool of ALSA, Linux's sound system.
bool arecord_utilisable() {
    return platform::systeme() == "linux" && arecord_present();
}

// Evaluated at each start: a device plugged in or a package installed meanwhile counts.
Voie choisir(const std::optional<int>& peripherique) {
    const bool arecord = arecord_utilisable();
    if (arecord && !peripherique) return Voie::arecord;
    if (portaudio_disponible()) return Voie::portaudio;
    // A device was chosen but PortAudio cannot serve it: the default device still works.
    return arecord ? Voie::arecord : Voie::aucune;
}

}  // namespace

bool Enregistreur::disponible() const {
    if (arecord_utilisable()) return true;
    return portaudio_disponible();
}

void Enregistreur::demarrer(long long duree_max) {
    const int duree = duree_valide(duree_max);
    std::unique_ptr<Enregistrement> prise;
    switch (choisir(peripherique)) {
        case Voie::arecord:
            prise = enregistrer_arecord(duree);
            break;
        case Voie::portaudio:
            prise = enregistrer_portaudio(peripherique, duree);
            break;
        case Voie::aucune:
            throw DicteeIndisponible("dictee.err.enregistreur");
    }
    std::unique_ptr<Enregistrement> precedent;
    {
        std::lock_guard garde(verrou_);
        precedent = std::exchange(courant_, std::move(prise));
    }
    // One recording at a time: a forgotten one must not keep holding the microphone.
    if (precedent) precedent->fermer();
}

std::filesystem::path Enregistreur::arreter() {
    std::unique_ptr<Enregistrement> prise = detacher();
    if (!prise) throw DicteeIndisponible("dictee.err.aucun");
    return prise->arreter();
}

std::unique_ptr<Enregistrement> Enregistreur::detacher() {
    std::lock_guard garde(verrou_);
    return std::exchange(courant_, nullptr);
}

bool Enregistreur::termine() {
    std::lock_guard garde(verrou_);
    return courant_ && courant_->termine();
}

void Enregistreur::fermer() noexcept {
    if (auto prise = detacher()) prise->fermer();
}

std::vector<Micro> lister_micros() {
    if (auto micros = lister_portaudio()) return *micros;
    if (arecord_utilisable())
        if (auto cartes = lister_arecord()) return *cartes;
    return {};
}

void rendre_memoire() {
    if (!platform::rendre_memoire())
        platform::journal("pinlet.dictee")->debug("malloc_trim indisponible");
}

}  // namespace qova::speech
