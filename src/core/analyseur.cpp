#include "core/analyseur.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include <date/tz.h>

#include "core/corps.h"
#include "core/motifs_temps.h"
#include "core/texte.h"
#include "core/texte_temps.h"
#include "core/utf8.h"

namespace qova::core {
namespace {

using namespace std::chrono;

// The latest instant a timestamp text (four-digit year) can hold.
const Instant DERNIER_INSTANT = Instant{sys_days{year{10000} / January / 1}} - microseconds{1};

// The C library's local zone honours TZ, but only reads it again in tzset(), which costs more
// than the rest of an analysis (it compares TZ, and re-reads the system's zone file when TZ is
// unset). It runs when TZ changed since the last call, and at least once a second otherwise, so
// that a zone changed on the system side is seen within a second.
void relire_le_fuseau() {
    static std::mutex verrou;
    static std::optional<std::string> tz_lu;
    static std::optional<steady_clock::time_point> lu_a;
    const std::lock_guard garde(verrou);
    const char* tz = std::getenv("TZ");
    const auto instant = steady_clock::now();
    const bool meme_tz = tz == nullptr ? !tz_lu.has_value() : tz_lu && *tz_lu == tz;
    if (lu_a && meme_tz && instant - *lu_a < seconds{1}) return;
    tzset();
    tz_lu = tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
    lu_a = instant;
}

// UTC offset in force at `now`. The analyser uses this one offset both ways, to read now as a
// local time and to turn the local target back into UTC, even when the target day lies across a
// daylight-saving change: «demain à 15h» said the day before the change is due one hour off the
// wall clock of that day. One offset keeps the arithmetic free of missing or doubled hours.
seconds decalage_a(Instant now, const date::time_zone* tz) {
    if (tz != nullptr) return tz->get_info(floor<seconds>(now)).offset;
    relire_le_fuseau();
    const auto secondes = static_cast<std::time_t>(floor<seconds>(now).time_since_epoch().count());
    std::tm local{};
    if (localtime_r(&secondes, &local) == nullptr) return seconds{0};
    return seconds{local.tm_gmtoff};
}

struct Etat {
    std::string reste;
    std::optional<Instant> due_at;
};

bool lettre_vaut(std::string_view s, char attendu) {
    return !s.empty() && std::tolower(static_cast<unsigned char>(s[0])) == attendu;
}

// A duration ends the analysis whether or not it could be placed: one whose end lies
// beyond the last representable instant stays in the body, so that the caller sees a time word
// left over.
bool lire_duree(Etat& e, Instant now) {
    const auto c = motifs_temps().duree.chercher(e.reste);
    if (!c) return false;
    const std::string_view unite = c->groupe(e.reste, 2);
    const seconds pas = lettre_vaut(unite, 'm')   ? minutes{1}
                        : lettre_vaut(unite, 'h') ? hours{1}
                                                  : days{1};
    const auto nombre = valeur_decimale(c->groupe(e.reste, 1));
    if (nombre && static_cast<std::int64_t>(*nombre) <= (DERNIER_INSTANT - now) / pas) {
        e.due_at = now + pas * static_cast<std::int64_t>(*nombre);
        couper(e.reste, c->debut(), c->fin());
    }
    return true;
}

struct Jour {
    TempsLocal jour;
    bool aujourdhui;
};

// The day: after-tomorrow, tomorrow, then a named weekday; at most one of them applies.
Jour lire_jour(std::string& reste, TempsLocal local) {
    const MotifsTemps& m = motifs_temps();
    if (m.apres_demain.chercher(reste)) {
        reste = m.apres_demain.remplacer_tout(reste, "");
        return {local + days{2}, false};
    }
    if (m.demain.chercher(reste)) {
        reste = m.demain.remplacer_tout(reste, "");
        return {local + days{1}, false};
    }
    if (const auto c = m.jour_nomme.chercher(reste)) {
        const TempsLocal jour = _prochain_jour(local, c->groupe(reste, 1), c->present(2));
        couper(reste, c->debut(), c->fin());
        return {jour, false};
    }
    return {local, true};
}

struct HeureLue {
    std::uint64_t heure, minute;
    std::size_t debut, fin;
};

HeureLue heure_avec_suffixe(const Correspondance& c, std::string_view heure,
                            std::string_view minute, std::string_view suffixe) {
    std::uint64_t h = valeur_decimale(heure).value_or(0);
    const std::uint64_t mn = valeur_decimale(minute).value_or(0);
    if (lettre_vaut(suffixe, 'p') && h < 12) h += 12;
    if (lettre_vaut(suffixe, 'a') && h == 12) h = 0;
    return {h, mn, c.debut(), c.fin()};
}

// The clock time: the first of these rules that yields an hour.
std::optional<HeureLue> lire_heure(std::string_view reste) {
    const MotifsTemps& m = motifs_temps();
    if (const auto c = m.heure.chercher(reste)) {
        const std::string_view vu = reste.substr(c->debut(), c->fin() - c->debut());
        // A preposition and a bare number («à 15», «at 3») are not a time.
        if (c->present(2) || c->present(3) || m.marque_heure.chercher(vu)) {
            return heure_avec_suffixe(*c, c->groupe(reste, 1), c->groupe(reste, 2),
                                      c->groupe(reste, 3));
        }
    }
    if (const auto c = m.heure_nue.chercher(reste)) {
        const auto minute = c->present(2) ? c->groupe(reste, 2) : c->groupe(reste, 3);
        const auto suffixe = c->present(4) ? c->groupe(reste, 4) : c->groupe(reste, 5);
        return heure_avec_suffixe(*c, c->groupe(reste, 1), minute, suffixe);
    }
    if (const auto c = m.midi.chercher(reste)) return HeureLue{12, 0, c->debut(), c->fin()};
    if (const auto c = m.minuit.chercher(reste)) return HeureLue{0, 0, c->debut(), c->fin()};
    return std::nullopt;
}

// The local date-time due, cutting what was understood out of `e.reste`. A time at or before
// now today means tomorrow; a day without a time means 09:00.
std::optional<TempsLocal> lire_moment(Etat& e, TempsLocal local) {
    const Jour jour = lire_jour(e.reste, local);
    const auto debut_du_jour = floor<days>(jour.jour);
    const auto heure = lire_heure(e.reste);
    // An hour or minute out of range is no time at all, and its text stays.
    if (heure && heure->heure <= 23 && heure->minute <= 59) {
        TempsLocal cible = debut_du_jour + hours{heure->heure} + minutes{heure->minute};
        if (jour.aujourdhui && cible <= local) cible += days{1};
        couper(e.reste, heure->debut, heure->fin);
        return cible;
    }
    if (!jour.aujourdhui) return debut_du_jour + hours{9};
    return std::nullopt;
}

}  // namespace

Analyse analyser(const TexteUtf8& texte, std::optional<Instant> now, const date::time_zone* tz) {
    const Instant maintenant = now ? *now : maintenant_utc();
    Etat e{std::string(blancs_otes(texte.vue())), std::nullopt};
    if (!lire_duree(e, maintenant)) {
        const seconds decalage = decalage_a(maintenant, tz);
        const TempsLocal local{maintenant.time_since_epoch() + decalage};
        if (const auto cible = lire_moment(e, local)) {
            e.due_at = Instant{cible->time_since_epoch() - decalage};
        }
    }
    return {nettoyer_corps(e.reste, texte.vue()), e.due_at};
}

Analyse analyser(std::string_view texte, std::optional<Instant> now, const date::time_zone* tz) {
    return analyser(TexteUtf8(texte), now, tz);
}

bool contient_indice_temporel(const TexteUtf8& texte) {
    return motifs_temps().indice_temporel.chercher(texte.vue()).has_value();
}

bool contient_indice_temporel(std::string_view texte) {
    return contient_indice_temporel(TexteUtf8(texte));
}

std::optional<Instant> rattraper_le_passe(std::optional<Instant> echeance, const TexteUtf8& texte,
                                          std::optional<Instant> now) {
    if (!echeance) return std::nullopt;
    const Instant maintenant = now ? *now : maintenant_utc();
    if (*echeance > maintenant - minutes{2}) return echeance;
    const bool jour_nomme = motifs_temps().jour_semaine.chercher(texte.vue()).has_value();
    const microseconds pas = jour_nomme ? days{7} : days{1};
    // The fewest whole steps that bring it strictly after now.
    return *echeance + pas * ((maintenant - *echeance) / pas + 1);
}

std::optional<Instant> rattraper_le_passe(std::optional<Instant> echeance, std::string_view texte,
                                          std::optional<Instant> now) {
    return rattraper_le_passe(echeance, TexteUtf8(texte), now);
}

TempsLocal _prochain_jour(TempsLocal local, std::string_view mot, bool /*prochain*/) {
    const TexteUtf8 nom(mot);
    const MotifsTemps& m = motifs_temps();
    for (unsigned cible = 0; cible < m.jour_entier.size(); ++cible) {
        if (!m.jour_entier[cible]->chercher(nom.vue())) continue;
        const unsigned aujourdhui = weekday{floor<days>(local)}.iso_encoding() - 1;
        const unsigned ecart = (cible + 7 - aujourdhui) % 7;
        return local + days{ecart == 0 ? 7 : ecart};
    }
    throw std::invalid_argument("Jour inconnu : " + std::string(nom.vue()));
}

}  // namespace qova::core
