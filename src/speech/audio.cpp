/*
 * Writes raw PCM as a WAV file and reads a WAV file back as samples of its first channel, through
 * libsndfile functions looked up at run time. The first call to sndfile() opens the library, and
 * later calls reuse the same table.
 */
#include "speech/audio.h"

#include <sndfile.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/processes/bibliotheque_differee.h"

namespace qova::speech {
namespace {

// The few libsndfile functions used here, from a library opened on first use: a session that
// never dictates does not load it and the codec libraries behind it.
struct Sndfile {
    decltype(&sf_open) open;
    decltype(&sf_close) close;
    decltype(&sf_strerror) strerror;
    decltype(&sf_write_raw) write_raw;
    decltype(&sf_readf_short) readf_short;
};

const Sndfile& sndfile() {
    // Both objects are static because the table's pointers lead into the library, which must stay
    // loaded as long as they are used.
    static const Sndfile table = [] {
        static platform::BibliothequeDifferee bib(QOVA_SONAME_SNDFILE);
        return Sndfile{
            .open = QOVA_FONCTION_DIFFEREE(bib, sf_open),
            .close = QOVA_FONCTION_DIFFEREE(bib, sf_close),
            .strerror = QOVA_FONCTION_DIFFEREE(bib, sf_strerror),
            .write_raw = QOVA_FONCTION_DIFFEREE(bib, sf_write_raw),
            .readf_short = QOVA_FONCTION_DIFFEREE(bib, sf_readf_short),
        };
    }();
    return table;
}

using Fichier = std::unique_ptr<SNDFILE, decltype(&sf_close)>;

// With a null `fichier`, sf_strerror describes the latest failed open, which is why the open
// failures pass null.
[[noreturn]] void echouer(const std::filesystem::path& chemin, SNDFILE* fichier) {
    throw std::runtime_error(chemin.string() + " : " + sndfile().strerror(fichier));
}

}  // namespace

int duree_valide(long long duree_max) {
    if (duree_max < 1) return DUREE_DEFAUT;
    // Capped at one day, and compared before the cast so that a huge value cannot overflow an int.
    return duree_max > 86400 ? 86400 : static_cast<int>(duree_max);
}

void ecrire_wav(const std::filesystem::path& chemin, std::string_view pcm) {
    SF_INFO format{};
    format.samplerate = FREQUENCE;
    format.channels = 1;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    Fichier fichier(sndfile().open(chemin.c_str(), SFM_WRITE, &format), sndfile().close);
    if (!fichier) echouer(chemin, nullptr);
    // Counts whole samples, so a trailing odd byte is dropped: 5 bytes give n = 2 and 4 bytes
    // written.
    const auto n = static_cast<sf_count_t>(pcm.size() / 2);
    if (sndfile().write_raw(fichier.get(), pcm.data(), n * 2) != n * 2)
        echouer(chemin, fichier.get());
}

Son lire_wav(const std::filesystem::path& chemin) {
    SF_INFO format{};
    Fichier fichier(sndfile().open(chemin.c_str(), SFM_READ, &format), sndfile().close);
    if (!fichier) echouer(chemin, nullptr);
    // The file's own rate is reported; nothing is resampled.
    Son son{.frequence = format.samplerate};
    std::vector<std::int16_t> trame(static_cast<std::size_t>(format.channels));
    // readf counts frames, not samples, so the buffer needs 4096 values per channel: 8192 for
    // stereo.
    std::vector<std::int16_t> bloc(4096 * trame.size());
    for (;;) {
        const sf_count_t lues =
            sndfile().readf_short(fichier.get(), bloc.data(), static_cast<sf_count_t>(4096));
        if (lues <= 0) break;
        // Samples are interleaved, so frame i starts at i times the channel count: in stereo,
        // frame 3 is read from bloc[6].
        for (sf_count_t i = 0; i < lues; ++i)
            son.echantillons.push_back(bloc[static_cast<std::size_t>(i) * trame.size()]);
    }
    return son;
}

}  // namespace qova::speech
