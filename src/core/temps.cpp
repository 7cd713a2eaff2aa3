#include "core/temps.h"

#include <cstdio>

namespace qova::core {

using namespace std::chrono;

namespace {

// A cursor over the text being read; every reader returns false at the first mismatch.
struct Lecteur {
    std::string_view texte;
    size_t pos = 0;

    bool fini() const { return pos == texte.size(); }
    bool voit(char c) const { return pos < texte.size() && texte[pos] == c; }

    bool lire(char c) {
        if (!voit(c)) return false;
        ++pos;
        return true;
    }

    bool chiffre() const { return pos < texte.size() && texte[pos] >= '0' && texte[pos] <= '9'; }

    bool nombre(int chiffres, int& valeur) {
        valeur = 0;
        for (int i = 0; i < chiffres; ++i) {
            if (!chiffre()) return false;
            valeur = valeur * 10 + (texte[pos++] - '0');
        }
        return true;
    }
};

// YYYY-MM-DD, a real calendar day of years 1 to 9999.
bool lire_date(Lecteur& l, sys_days& jour) {
    int a = 0, m = 0, j = 0;
    if (!l.nombre(4, a) || !l.lire('-') || !l.nombre(2, m) || !l.lire('-') || !l.nombre(2, j))
        return false;
    year_month_day ymd{year{a}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(j)}};
    if (a < 1 || !ymd.ok()) return false;
    jour = sys_days{ymd};
    return true;
}

// Fractions of a second: any number of digits, cut to microseconds.
microseconds lire_fraction(Lecteur& l) {
    microseconds us{0};
    int poids = 100000;
    while (l.chiffre()) {
        us += microseconds{(l.texte[l.pos++] - '0') * poids};
        poids /= 10;
    }
    return us;
}

// HH:MM[:SS[.f]]
bool lire_heure(Lecteur& l, microseconds& heure) {
    int h = 0, m = 0, s = 0;
    if (!l.nombre(2, h) || !l.lire(':') || !l.nombre(2, m)) return false;
    if (l.lire(':')) {
        if (!l.nombre(2, s)) return false;
        if (l.lire('.') || l.lire(',')) {
            if (!l.chiffre()) return false;
            heure = lire_fraction(l);
        }
    }
    if (h > 23 || m > 59 || s > 59) return false;
    heure += hours{h} + minutes{m} + seconds{s};
    return true;
}

// +HH:MM or +HH:MM:SS; "Z" was already read as +00:00.
bool lire_decalage(Lecteur& l, seconds& decalage) {
    int signe = l.lire('+') ? 1 : (l.lire('-') ? -1 : 0);
    if (signe == 0) return false;
    int h = 0, m = 0, s = 0;
    if (!l.nombre(2, h) || !l.lire(':') || !l.nombre(2, m)) return false;
    if (l.lire(':') && !l.nombre(2, s)) return false;
    if (h > 23 || m > 59 || s > 59) return false;
    decalage = signe * (hours{h} + minutes{m} + seconds{s});
    return true;
}

std::string remplacer_z(std::string_view texte) {
    std::string out;
    out.reserve(texte.size() + 8);
    for (char c : texte) {
        if (c == 'Z')
            out += "+00:00";
        else
            out += c;
    }
    return out;
}

// A date or date-time with an optional offset; `zulu` when the text's final "Z" was taken off:
// then a time must come, with no other offset.
std::optional<Instant> lire_iso(std::string_view texte, bool zulu) {
    Lecteur l{texte};
    sys_days jour;
    if (!lire_date(l, jour)) return std::nullopt;
    microseconds heure{0};
    seconds decalage{0};
    if (l.lire('T') || l.lire(' ')) {
        if (!lire_heure(l, heure)) return std::nullopt;
        if (!zulu && !l.fini() && !lire_decalage(l, decalage)) return std::nullopt;
    } else if (zulu) {
        return std::nullopt;
    }
    if (!l.fini()) return std::nullopt;
    Instant resultat = Instant{jour} + heure - decalage;
    // Outside years 1-9999 the fixed four-digit form of `iso` could not write it back.
    auto an = int(year_month_day{floor<days>(resultat)}.year());
    if (an < 1 || an > 9999) return std::nullopt;
    return resultat;
}

}  // namespace

Instant maintenant_utc() {
    return floor<microseconds>(system_clock::now());
}

std::string iso(Instant moment) {
    const auto jour = floor<days>(moment);
    const year_month_day ymd{jour};
    const hh_mm_ss hms{floor<seconds>(moment - jour)};
    const int an = int(ymd.year());
    if (an < 0 || an > 9999) {
        char tampon[40];
        std::snprintf(tampon, sizeof tampon, "%04d-%02u-%02uT%02d:%02d:%02dZ", an,
                      unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                      int(hms.minutes().count()), int(hms.seconds().count()));
        return tampon;
    }
    // Written digit by digit: listing writes one per row, and snprintf took a seventh of it.
    std::string texte = "0000-00-00T00:00:00Z";
    const auto chiffres = [&texte](std::size_t fin, long valeur, int n) {
        for (int i = 0; i < n; ++i, valeur /= 10) texte[fin - i] = char('0' + valeur % 10);
    };
    chiffres(3, an, 4);
    chiffres(6, unsigned(ymd.month()), 2);
    chiffres(9, unsigned(ymd.day()), 2);
    chiffres(12, hms.hours().count(), 2);
    chiffres(15, hms.minutes().count(), 2);
    chiffres(18, hms.seconds().count(), 2);
    return texte;
}

std::optional<std::string> iso(const std::optional<Instant>& moment) {
    if (!moment) return std::nullopt;
    return iso(*moment);
}

std::optional<Instant> depuis_iso(std::string_view texte) {
    if (texte.empty()) return std::nullopt;
    // "Z" reads as "+00:00". The store's own form ends with its only one: read in place, with no
    // copy, since every timestamp of every listed row comes this way.
    const auto z = texte.find('Z');
    if (z == texte.size() - 1) return lire_iso(texte.substr(0, z), true);
    if (z != std::string_view::npos) return lire_iso(remplacer_z(texte), false);
    return lire_iso(texte, false);
}

std::optional<Horodatage> horodatage_iso(std::string_view texte) {
    const auto moment = depuis_iso(texte);
    if (!moment) return std::nullopt;
    return a_la_seconde(*moment);
}

}  // namespace qova::core
