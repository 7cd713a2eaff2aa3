/*
 * Captures 16-bit mono sound through a PortAudio library loaded at run time, and lists its input
 * devices. `Usage` brackets the work with initialisation and termination: a capture holds one for
 * its whole life, a listing for a single call. During a capture the audio thread runs `recevoir`,
 * which fills a `Blocs` buffer under its lock, and `termine` looks at that buffer under the same
 * lock. `arreter` ends the stream before it reads the buffer without locking and writes the WAV
 * file, whereas `fermer` ends it and writes nothing.
 */
#include "speech/portaudio.h"

#include <string>
#include <utility>

#include "core/caracteres.h"
#include "platform/desktop/pilotes_son.h"
#include "platform/files/fichiers.h"
#include "platform/processes/bibliotheque.h"
#include "speech/audio.h"
#include "speech/erreurs.h"

namespace fs = std::filesystem;

namespace qova::speech {
namespace {

// The few declarations of PortAudio's stable C interface (portaudio.h, v19) we use.
using PaError = int;
using PaDeviceIndex = int;
using PaSampleFormat = unsigned long;
// The library owns and fills this memory, so fields keep the order and types of the C header:
// removing even an unread one would shift the offsets of those after it.
struct PaDeviceInfo {
    int structVersion;
    const char* name;
    int hostApi;
    int maxInputChannels;
    int maxOutputChannels;
    double defaultLowInputLatency;
    double defaultLowOutputLatency;
    double defaultHighInputLatency;
    double defaultHighOutputLatency;
    double defaultSampleRate;
};
struct PaStreamParameters {
    PaDeviceIndex device;
    int channelCount;
    PaSampleFormat sampleFormat;
    double suggestedLatency;
    void* hostApiSpecificStreamInfo;
};
using PaStreamCallback = int(const void* input, void* output, unsigned long frames,
                             const void* temps, unsigned long drapeaux, void* donnees);
constexpr PaSampleFormat paInt16 = 0x00000008;
constexpr PaDeviceIndex paNoDevice = -1;
constexpr int paContinue = 0;
constexpr int paComplete = 1;

// `lib` must stay the first member: members are initialised in declaration order, and the pointers
// below are looked up in it.
struct PortAudio {
    platform::Bibliotheque lib{
        {"libportaudio.so.2", "libportaudio.so", "libportaudio.dll"},
        {"Pa_Initialize", "Pa_Terminate", "Pa_GetErrorText", "Pa_GetDeviceCount",
         "Pa_GetDeviceInfo", "Pa_GetDefaultInputDevice", "Pa_OpenStream", "Pa_StartStream",
         "Pa_StopStream", "Pa_AbortStream", "Pa_CloseStream"},
        platform::Bibliotheque::Recherche::dossier_prive_d_abord};
    PaError (*Initialize)() = lib.fonction<PaError (*)()>("Pa_Initialize");
    PaError (*Terminate)() = lib.fonction<PaError (*)()>("Pa_Terminate");
    const char* (*GetErrorText)(PaError) =
        lib.fonction<const char* (*)(PaError)>("Pa_GetErrorText");
    PaDeviceIndex (*GetDeviceCount)() = lib.fonction<PaDeviceIndex (*)()>("Pa_GetDeviceCount");
    const PaDeviceInfo* (*GetDeviceInfo)(PaDeviceIndex) =
        lib.fonction<const PaDeviceInfo* (*)(PaDeviceIndex)>("Pa_GetDeviceInfo");
    PaDeviceIndex (*GetDefaultInputDevice)() =
        lib.fonction<PaDeviceIndex (*)()>("Pa_GetDefaultInputDevice");
    PaError (*OpenStream)(void**, const PaStreamParameters*, const PaStreamParameters*, double,
                          unsigned long, unsigned long, PaStreamCallback*, void*) =
        lib.fonction<PaError (*)(void**, const PaStreamParameters*, const PaStreamParameters*,
                                 double, unsigned long, unsigned long, PaStreamCallback*, void*)>(
            "Pa_OpenStream");
    PaError (*StartStream)(void*) = lib.fonction<PaError (*)(void*)>("Pa_StartStream");
    PaError (*StopStream)(void*) = lib.fonction<PaError (*)(void*)>("Pa_StopStream");
    PaError (*AbortStream)(void*) = lib.fonction<PaError (*)(void*)>("Pa_AbortStream");
    PaError (*CloseStream)(void*) = lib.fonction<PaError (*)(void*)>("Pa_CloseStream");
    // Pa_Initialize and Pa_Terminate are not safe to call from two threads at once.
    std::mutex verrou;
};

// The library, loaded once for the whole run; null when missing.
PortAudio* portaudio() {
    // A static local is initialised once even if threads race here. A missing library is
    // remembered as null and not retried; a loaded one is never deleted, so its function pointers
    // stay valid until the process ends.
    static PortAudio* const pa = [] {
        auto* p = new PortAudio;
        if (!p->lib.chargee()) {
            delete p;
            return static_cast<PortAudio*>(nullptr);
        }
        // Done before the pointer is handed out, hence before the first Pa_Initialize.
        platform::faire_taire_pilotes_son();
        return p;
    }();
    return pa;
}

// One use of the library: every successful Pa_Initialize is paired with a Pa_Terminate.
class Usage {
  public:
    // PortAudio counts nested initialisations, so listing devices during a capture does not shut
    // the library down under it. After a failed one `pa()` answers null and no Pa_Terminate
    // follows.
    Usage() : pa_(portaudio()) {
        if (!pa_) return;
        std::lock_guard garde(pa_->verrou);
        ok_ = pa_->Initialize() == 0;
    }
    ~Usage() {
        if (!ok_) return;
        std::lock_guard garde(pa_->verrou);
        pa_->Terminate();
    }
    Usage(const Usage&) = delete;
    Usage& operator=(const Usage&) = delete;
    PortAudio* pa() const { return ok_ ? pa_ : nullptr; }

  private:
    PortAudio* pa_;
    bool ok_ = false;
};

std::vector<Micro> entrees(PortAudio& pa) {
    std::vector<Micro> micros;
    const PaDeviceIndex n = pa.GetDeviceCount();
    for (PaDeviceIndex i = 0; i < n; ++i) {
        const PaDeviceInfo* info = pa.GetDeviceInfo(i);
        // Keeps PortAudio's own index, which is what opening a stream expects: if device 0 has
        // outputs only and device 1 is a microphone, the first entry carries 1, not 0.
        if (info && info->maxInputChannels > 0) micros.push_back({i, info->name ? info->name : ""});
    }
    return micros;
}

// Blocks delivered by the audio thread, kept up to the maximum length.
struct Blocs {
    std::mutex verrou;
    std::string pcm;
    std::size_t limite = 0;
};

int recevoir(const void* entree, void*, unsigned long trames, const void*, unsigned long,
             void* donnees) {
    auto& blocs = *static_cast<Blocs*>(donnees);
    std::lock_guard garde(blocs.verrou);
    if (entree) {
        // Cannot wrap below zero, since `pcm` never grows past `limite`. With a limit of 96000
        // bytes and 95000 stored, a block of 800 frames (1600 bytes) adds just its first 1000, and
        // paComplete then ends the stream.
        const std::size_t place = blocs.limite - blocs.pcm.size();
        blocs.pcm.append(static_cast<const char*>(entree),
                         std::min<std::size_t>(trames * 2, place));
    }
    return blocs.pcm.size() >= blocs.limite ? paComplete : paContinue;
}

class PrisePortAudio : public Enregistrement {
  public:
    PrisePortAudio(std::optional<int> peripherique, int duree_max) {
        PortAudio* pa = usage_.pa();
        if (!pa) throw DicteeIndisponible("dictee.err.portaudio");
        blocs_->limite = static_cast<std::size_t>(OCTETS_PAR_SECONDE * duree_max);
        const PaDeviceIndex appareil = peripherique.value_or(pa->GetDefaultInputDevice());
        const PaDeviceInfo* info = appareil == paNoDevice ? nullptr : pa->GetDeviceInfo(appareil);
        PaStreamParameters parametres{appareil, 1, paInt16,
                                      info ? info->defaultLowInputLatency : 0.0, nullptr};
        // Without a usable device nothing is opened and -1 stands in as the error, so the branch
        // below handles every failure. Zero frames per buffer lets PortAudio choose the block
        // size.
        PaError e = info ? pa->OpenStream(&flux_, &parametres, nullptr, FREQUENCE, 0, 0, recevoir,
                                          blocs_.get())
                         : paNoDevice;
        if (e == 0) e = pa->StartStream(flux_);
        if (e != 0) {
            // A constructor that throws never gets its destructor run, so an opened stream is
            // closed by hand; `usage_` is already built and still terminates the library.
            if (flux_) pa->CloseStream(flux_);
            flux_ = nullptr;
            const std::string raison = info ? pa->GetErrorText(e) : "aucun micro";
            throw DicteeIndisponible("dictee.err.micro",
                                     {{"raison", core::premiers_caracteres(raison, 80)}});
        }
    }
    ~PrisePortAudio() override { fermer(); }

    fs::path arreter() override {
        if (!flux_) throw DicteeIndisponible("dictee.err.aucun");
        PortAudio* pa = usage_.pa();
        // Pa_StopStream waits for pending buffers, so the last words are kept. Clearing `flux_` at
        // the close makes a second call raise and leaves the destructor nothing to close.
        pa->StopStream(flux_);
        pa->CloseStream(std::exchange(flux_, nullptr));
        // The audio thread has ended: the blocks are ours alone now.
        if (blocs_->pcm.size() < 2000)
            throw DicteeIndisponible("dictee.err.micro", {{"raison", "0"}});
        const fs::path fichier = platform::fichier_temporaire("voro-dictee-", ".wav");
        try {
            ecrire_wav(fichier, blocs_->pcm);
        } catch (const std::exception& e) {
            platform::supprimer(fichier);
            throw DicteeIndisponible("dictee.err.micro",
                                     {{"raison", core::premiers_caracteres(e.what(), 80)}});
        }
        return fichier;
    }

    void fermer() noexcept override {
        if (!flux_) return;
        PortAudio* pa = usage_.pa();
        // Pa_AbortStream drops pending buffers instead of waiting for them, as no file is wanted.
        // A second call, or the destructor after `arreter`, finds `flux_` null and does nothing.
        pa->AbortStream(flux_);
        pa->CloseStream(std::exchange(flux_, nullptr));
    }

    bool termine() override {
        std::lock_guard garde(blocs_->verrou);
        return blocs_->pcm.size() >= blocs_->limite;
    }

  private:
    // Declared first, so destroyed last: the library is terminated after the buffer is gone and
    // the destructor body has closed the stream.
    Usage usage_;
    // Owned apart so that its address, handed to the audio thread, never moves.
    std::unique_ptr<Blocs> blocs_ = std::make_unique<Blocs>();
    void* flux_ = nullptr;
};

}  // namespace

bool portaudio_disponible() {
    const auto micros = lister_portaudio();
    return micros && !micros->empty();
}

std::optional<std::vector<Micro>> lister_portaudio() {
    Usage usage;
    if (!usage.pa()) return std::nullopt;
    return entrees(*usage.pa());
}

std::unique_ptr<Enregistrement> enregistrer_portaudio(std::optional<int> peripherique,
                                                      int duree_max) {
    return std::make_unique<PrisePortAudio>(peripherique, duree_max);
}

void EnregistreurPortAudio::demarrer(long long duree_max) {
    // The new capture starts before the previous one is released by the assignment; if starting
    // raises, the previous one stays current.
    courant_ = enregistrer_portaudio(peripherique, duree_valide(duree_max));
}

fs::path EnregistreurPortAudio::arreter() {
    if (!courant_) throw DicteeIndisponible("dictee.err.aucun");
    // Emptied before stopping, so a failed stop leaves no recording behind.
    return std::exchange(courant_, nullptr)->arreter();
}

}  // namespace qova::speech
