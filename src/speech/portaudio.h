#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "speech/arecord.h"
#include "speech/enregistrement.h"

namespace qova::speech {

// Whether the PortAudio library loads and reports at least one input device. Never fails.
bool portaudio_disponible();

// PortAudio's devices with input channels, in its list order; absent when the library is
// missing or fails. Never fails.
std::optional<std::vector<Micro>> lister_portaudio();

// Starts a PortAudio capture on device `peripherique` (absent: the default input) that keeps
// at most `duree_max` seconds. Raises DicteeIndisponible ("dictee.err.portaudio" when the
// library cannot be used, "dictee.err.micro" when the stream cannot be opened or started).
std::unique_ptr<Enregistrement> enregistrer_portaudio(std::optional<int> peripherique,
                                                      int duree_max);

// Direct capture through PortAudio, one recording at a time.
class EnregistreurPortAudio {
  public:
    explicit EnregistreurPortAudio(std::optional<int> peripherique = std::nullopt)
        : peripherique(peripherique) {}

    bool disponible() const { return portaudio_disponible(); }
    void demarrer(long long duree_max = 15);
    std::filesystem::path arreter();

    std::optional<int> peripherique;

  private:
    std::unique_ptr<Enregistrement> courant_;
};

}  // namespace qova::speech
