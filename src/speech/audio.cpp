#include "speech/audio.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace qova::speech {
namespace {

using Fichier = std::unique_ptr<SNDFILE, decltype(&sf_close)>;

[[noreturn]] void echouer(const std::filesystem::path& chemin, SNDFILE* fichier) {
    throw std::runtime_error(chemin.string() + " : " + sf_strerror(fichier));
}

}  // namespace

int duree_valide(long long duree_max) {
    if (duree_max < 1) return DUREE_DEFAUT;
    return duree_max > 86400 ? 86400 : static_cast<int>(duree_max);
}

void ecrire_wav(const std::filesystem::path& chemin, std::string_view pcm) {
    SF_INFO format{};
    format.samplerate = FREQUENCE;
    format.channels = 1;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    Fichier fichier(sf_open(chemin.c_str(), SFM_WRITE, &format), sf_close);
    if (!fichier) echouer(chemin, nullptr);
    const auto n = static_cast<sf_count_t>(pcm.size() / 2);
    if (sf_write_raw(fichier.get(), pcm.data(), n * 2) != n * 2) echouer(chemin, fichier.get());
}

Son lire_wav(const std::filesystem::path& chemin) {
    SF_INFO format{};
    Fichier fichier(sf_open(chemin.c_str(), SFM_READ, &format), sf_close);
    if (!fichier) echouer(chemin, nullptr);
    Son son{.frequence = format.samplerate};
    std::vector<std::int16_t> trame(static_cast<std::size_t>(format.channels));
    std::vector<std::int16_t> bloc(4096 * trame.size());
    for (;;) {
        const sf_count_t lues =
            sf_readf_short(fichier.get(), bloc.data(), static_cast<sf_count_t>(4096));
        if (lues <= 0) break;
        for (sf_count_t i = 0; i < lues; ++i)
            son.echantillons.push_back(bloc[static_cast<std::size_t>(i) * trame.size()]);
    }
    return son;
}

}  // namespace qova::speech
