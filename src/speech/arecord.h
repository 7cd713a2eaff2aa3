#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "speech/enregistrement.h"

namespace qova::speech {

// A capture device: its index in PortAudio's list (absent for the recorder's own listing,
// whose lines only name cards) and its display name.
struct Micro {
    std::optional<int> index;
    std::string nom;
    bool operator==(const Micro&) const = default;
};

// Whether a program named "arecord" is on the executable search path.
bool arecord_present();

// Starts ALSA's recorder on the default device; it stops by itself after `duree_max` seconds.
// Raises DicteeIndisponible ("dictee.err.lancement") when it cannot be started.
std::unique_ptr<Enregistrement> enregistrer_arecord(int duree_max);

// The recorder's card lines ("arecord -l"); absent when it cannot run within 5 seconds.
std::optional<std::vector<Micro>> lister_arecord();

}  // namespace qova::speech
