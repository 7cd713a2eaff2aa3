/*
 * Reduces words to small numbers and compares sets of them, erring only towards a word being
 * present. Word lists and sentences both go through debut_du_mot, so equal beginnings give equal
 * numbers on either side. The Apercu constructor scans the text once and noter stores each
 * distinct start; contient then compares the 64-bit footprints before it tries the stored starts
 * one by one.
 */
#include "core/apercu.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/texte_temps.h"

namespace qova::core {
namespace {

bool lettre(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool chiffre_ascii(char c) {
    return c >= '0' && c <= '9';
}

// Base 27 with a = 1 to z = 26 and 0 past the end: «en» gives (5 * 27 + 14) * 27 + 0 = 4023. The
// largest, «zzz», is 19682 and fits in 16 bits. Setting bit 0x20 lower-cases letters only, so
// callers pass nothing else.
DebutDeMot debut_du_mot(std::string_view mot) {
    unsigned cle = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const unsigned c = i < mot.size() ? static_cast<unsigned>(mot[i] | 0x20) - 'a' + 1 : 0;
        cle = cle * 27 + c;
    }
    return static_cast<DebutDeMot>(cle);
}

}  // namespace

Mots::Mots(std::initializer_list<std::string_view> listes) {
    for (const std::string_view liste : listes) ajouter(liste);
}

void Mots::ajouter(std::string_view liste) {
    for (std::size_t i = 0; i < liste.size();) {
        if (liste[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t fin = i;
        while (fin < liste.size() && liste[fin] != ' ') {
            if (!lettre(liste[fin])) throw std::logic_error("Mot invalide : " + std::string(liste));
            ++fin;
        }
        const DebutDeMot debut = debut_du_mot(liste.substr(i, fin - i));
        places_.set(place(debut, BITS));
        empreinte_ |= bit_d_empreinte(debut);
        i = fin;
    }
}

Apercu::Apercu(std::string_view texte) {
    bool au_dela_d_ascii = false;
    for (std::size_t i = 0; i < texte.size();) {
        const char c = texte[i];
        const std::size_t debut = i;
        if (lettre(c)) {
            while (i < texte.size() && lettre(texte[i])) ++i;
            noter(debut_du_mot(texte.substr(debut, i - debut)));
        } else if (chiffre_ascii(c)) {
            while (i < texte.size() && chiffre_ascii(texte[i])) ++i;
            ++nombres_;
            plus_long_nombre_ = std::max(plus_long_nombre_, i - debut);
        } else {
            point_ = point_ || c == '.';
            au_dela_d_ascii = au_dela_d_ascii || static_cast<unsigned char>(c) >= 0x80;
            ++i;
        }
    }
    chiffre_ = nombres_ > 0 || (au_dela_d_ascii && contient_chiffre(texte));
    // Keeps a true already set by noter. The scan takes these two characters for word breaks:
    // «ſamedi» is noted as «ame», which no list holding «samedi» would match.
    tout_ = tout_ || (au_dela_d_ascii && (texte.find("\xC5\xBF") != std::string_view::npos ||
                                          texte.find("\xE2\x84\xAA") != std::string_view::npos));
}

void Apercu::noter(DebutDeMot debut) {
    const auto fin = debuts_.begin() + static_cast<std::ptrdiff_t>(nombre_debuts_);
    // Duplicates leave before the capacity test, so only a 33rd different start sets tout_.
    if (std::find(debuts_.begin(), fin, debut) != fin) return;
    if (nombre_debuts_ == DEBUTS_MAX) {
        tout_ = true;
        return;
    }
    debuts_[nombre_debuts_++] = debut;
    empreinte_ |= bit_d_empreinte(debut);
}

bool Apercu::contient(const Mots& mots) const {
    if (tout_) return true;
    // Valid only after the test of tout_, since a start dropped by noter has no bit here. A shared
    // bit proves nothing, hence the loop.
    if ((empreinte_ & mots.empreinte()) == 0) return false;
    for (std::size_t i = 0; i < nombre_debuts_; ++i) {
        if (mots.contient(debuts_[i])) return true;
    }
    return false;
}

}  // namespace qova::core
