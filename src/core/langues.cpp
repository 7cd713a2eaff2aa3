/*
 * Counts the matches of three word patterns in the sentence and picks the language with the
 * strictly highest count, so a tie for first place falls to French.
 */
#include "core/langues.h"

#include "core/motifs_temps.h"

namespace qova::core {
namespace {

std::size_t compter(const Motif& motif, std::string_view phrase) {
    std::size_t n = 0;
    for (std::size_t depuis = 0; const auto c = motif.chercher(phrase, depuis); ++n) {
        // An empty match moves on by one byte; otherwise the same position would match again
        // without end.
        depuis = c->fin() > c->debut() ? c->fin() : c->fin() + 1;
    }
    return n;
}

}  // namespace

Langue langue_de(std::string_view phrase) {
    const MotifsTemps& m = motifs_temps();
    const std::size_t anglais = compter(m.mots_anglais, phrase);
    const std::size_t francais = compter(m.mots_francais, phrase);
    const std::size_t espagnol = compter(m.mots_espagnols, phrase);
    if (anglais > francais && anglais > espagnol) return Langue::anglais;
    if (espagnol > francais && espagnol > anglais) return Langue::espagnol;
    return Langue::francais;
}

}  // namespace qova::core
