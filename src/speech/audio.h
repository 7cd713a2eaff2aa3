#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace qova::speech {

// The one form every engine reads: 16 kHz, mono, signed 16-bit little-endian PCM.
inline constexpr int FREQUENCE = 16000;
inline constexpr long long OCTETS_PAR_SECONDE = 32000;
inline constexpr int DUREE_DEFAUT = 15;

// The maximum length of a recording in seconds: values below 1 read as the default.
int duree_valide(long long duree_max);

// Writes `pcm` (raw samples of the format above) as a WAV file at `chemin`. Throws
// std::runtime_error when the file cannot be written.
void ecrire_wav(const std::filesystem::path& chemin, std::string_view pcm);

struct Son {
    int frequence = 0;
    std::vector<std::int16_t> echantillons;  // the first channel
};

// Reads a WAV file as 16-bit samples. A header announcing more data than the file holds (a
// recorder killed before it could fix it) is bounded by the file. Throws std::runtime_error.
Son lire_wav(const std::filesystem::path& chemin);

}  // namespace qova::speech
