#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "speech/arecord.h"
#include "speech/enregistrement.h"

namespace qova::speech {

// The recorder the dictation session uses: ALSA's `arecord` on Linux with the default device,
// PortAudio when a device is chosen or `arecord` is missing.
class Enregistreur {
  public:
    explicit Enregistreur(std::optional<int> peripherique = std::nullopt)
        : peripherique(peripherique) {}
    ~Enregistreur() { fermer(); }
    Enregistreur(const Enregistreur&) = delete;
    Enregistreur& operator=(const Enregistreur&) = delete;

    bool disponible() const;
    // Starts recording for at most `duree_max` seconds (below 1: 15). Raises
    // DicteeIndisponible.
    void demarrer(long long duree_max = 15);
    // Stops the recording and returns its WAV file, which the caller owns. Raises
    // DicteeIndisponible.
    std::filesystem::path arreter();
    // The recording in progress, taken away from the recorder so that it can be stopped on
    // another thread while the next one starts here; null when none.
    std::unique_ptr<Enregistrement> detacher();
    // Releases the microphone without producing a file. Never fails.
    void fermer() noexcept;
    // Whether the recording in progress ended by itself; false when there is none.
    bool termine();

    std::optional<int> peripherique;

  private:
    std::mutex verrou_;
    std::unique_ptr<Enregistrement> courant_;
};

// The capture devices for the settings window; empty when none can be found. Never fails.
std::vector<Micro> lister_micros();

// Gives the heap memory freed by a transcription back to the system. Never fails.
void rendre_memoire();

}  // namespace qova::speech
