/*
 * Turns a WAV file into text with a Vosk library loaded at run time. The model is loaded at the
 * first transcription and kept until the engine is destroyed, shared by its transcriptions under a
 * lock. Each transcription creates its own recognizer, feeds it the samples block by block, and
 * passes the final JSON to `texte_resultat`, which extracts the text.
 */
#include "speech/vosk.h"

#include <algorithm>

#include "core/json_borne.h"
#include "core/texte.h"
#include "platform/processes/bibliotheque.h"
#include "speech/audio.h"

namespace qova::speech {
namespace {

// The few functions of Vosk's public C interface (vosk_api.h) we use.
struct Vosk {
    platform::Bibliotheque lib{
        {"libvosk.so", "libvosk.dll"},
        {"vosk_set_log_level", "vosk_model_new", "vosk_model_free", "vosk_recognizer_new",
         "vosk_recognizer_free", "vosk_recognizer_accept_waveform", "vosk_recognizer_final_result"},
        platform::Bibliotheque::Recherche::dossier_prive_d_abord};
    void (*set_log_level)(int) = lib.fonction<void (*)(int)>("vosk_set_log_level");
    void* (*model_new)(const char*) = lib.fonction<void* (*)(const char*)>("vosk_model_new");
    void (*model_free)(void*) = lib.fonction<void (*)(void*)>("vosk_model_free");
    void* (*recognizer_new)(void*,
                            float) = lib.fonction<void* (*)(void*, float)>("vosk_recognizer_new");
    void (*recognizer_free)(void*) = lib.fonction<void (*)(void*)>("vosk_recognizer_free");
    int (*accept_waveform)(void*, const char*, int) =
        lib.fonction<int (*)(void*, const char*, int)>("vosk_recognizer_accept_waveform");
    const char* (*final_result)(void*) =
        lib.fonction<const char* (*)(void*)>("vosk_recognizer_final_result");
};

// Below Kaldi's error severity (-2): Vosk's errors otherwise reach the terminal whatever its
// log level; a failure still comes back as a null model, which the engine reports.
constexpr int SILENCE = -3;

// Loaded once for the run, its log silenced; null when missing.
Vosk* vosk() {
    static Vosk* const v = [] {
        auto* p = new Vosk;
        if (!p->lib.chargee()) {
            delete p;
            return static_cast<Vosk*>(nullptr);
        }
        // Set before the pointer is handed out, so loading a model is already quiet.
        p->set_log_level(SILENCE);
        return p;
    }();
    return v;
}

// A quarter of a second at 16 kHz.
constexpr std::size_t TRAMES_PAR_BLOC = 4000;

}  // namespace

bool bibliotheque_vosk() {
    return vosk() != nullptr;
}

DicteeVosk::DicteeVosk(std::filesystem::path modele) : modele(std::move(modele)) {}

DicteeVosk::~DicteeVosk() {
    // A loaded model implies a loaded library, so `vosk()` is not null here.
    if (modele_charge_) vosk()->model_free(modele_charge_);
}

bool DicteeVosk::disponible() const {
    std::error_code e;
    // Looks for the folder without loading the model, so a damaged one still answers true and
    // fails later in `charger`. The error code turns an unreadable path into false rather than an
    // exception.
    return vosk() != nullptr && std::filesystem::is_directory(modele, e);
}

void* DicteeVosk::charger() {
    // Held during the whole load: two first transcriptions arriving together load one model, the
    // second waiting for it. A failed load leaves the pointer null, so the next call tries again.
    std::lock_guard garde(verrou_);
    if (!modele_charge_) modele_charge_ = vosk()->model_new(modele.string().c_str());
    if (!modele_charge_)
        throw DicteeIndisponible("dictee.err.modele", {{"chemin", modele.string()}});
    return modele_charge_;
}

std::string DicteeVosk::transcrire(const std::filesystem::path& wav) {
    Vosk* v = vosk();
    if (!v) throw DicteeIndisponible("dictee.err.vosk");
    std::error_code e;
    if (!std::filesystem::is_directory(modele, e))
        throw DicteeIndisponible("dictee.err.modele", {{"chemin", modele.string()}});
    void* m = charger();
    const Son son = lire_wav(wav);
    // Created at the file's own sample rate and freed on every way out, exceptions included.
    std::unique_ptr<void, void (*)(void*)> reconnaisseur(
        v->recognizer_new(m, static_cast<float>(son.frequence)), v->recognizer_free);
    if (!reconnaisseur)
        throw DicteeIndisponible("dictee.err.modele", {{"chemin", modele.string()}});
    for (std::size_t i = 0; i < son.echantillons.size(); i += TRAMES_PAR_BLOC) {
        // The last block may be shorter: 10000 samples go as 4000, 4000 and 2000. Vosk wants the
        // length in bytes, two per sample, so 8000, 8000 and 4000.
        const std::size_t n = std::min(TRAMES_PAR_BLOC, son.echantillons.size() - i);
        v->accept_waveform(reconnaisseur.get(),
                           reinterpret_cast<const char*>(son.echantillons.data() + i),
                           static_cast<int>(n * 2));
    }
    const char* resultat = v->final_result(reconnaisseur.get());
    // The recognizer owns the returned characters; they are read here, before it is freed.
    return texte_resultat(resultat ? resultat : "");
}

// An unreadable answer counts as nothing recognised, not as an error: invalid JSON, a missing
// "text" or {"text": 5} all give an empty string.
std::string texte_resultat(const std::string& json) {
    try {
        const auto arbre = core::lire_json(json);
        if (arbre.is_object() && arbre.contains("text") && arbre["text"].is_string())
            return core::sans_blancs(arbre["text"].get<std::string>());
    } catch (const std::exception&) {
    }
    return {};
}

}  // namespace qova::speech
