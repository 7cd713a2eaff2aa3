#include "core/analyseur.h"

#include <cctype>
#include <stdexcept>

#include <date/tz.h>

#include "core/apercu.h"
#include "core/corps.h"
#include "core/decalage_local.h"
#include "core/durees.h"
#include "core/motifs_temps.h"
#include "core/noms_temporels.h"
#include "core/parties_du_jour.h"
#include "core/periodes.h"
#include "core/reecritures.h"
#include "core/severite.h"
#include "core/texte.h"
#include "core/texte_temps.h"
#include "core/utf8.h"

namespace qova::core {
namespace {

using namespace std::chrono;

// The latest instant a timestamp text (four-digit year) can hold.
const Instant DERNIER_INSTANT = Instant{sys_days{year{10000} / January / 1}} - microseconds{1};

// UTC offset in force at `now`. The analyser uses this one offset both ways, to read now as a
// local time and to turn the local target back into UTC, even when the target day lies across a
// daylight-saving change: «demain à 15h» said the day before the change is due one hour off the
// wall clock of that day. One offset keeps the arithmetic free of missing or doubled hours.
seconds decalage_a(Instant now, const date::time_zone* tz) {
    if (tz != nullptr) return tz->get_info(floor<seconds>(now)).offset;
    return decalage_local(now);
}

// The instant of a local target. An explicit date may lie months ahead, across a
// daylight-saving change: its hour is the wall-clock hour of that day, read with the offset in
// force then. Any other target keeps now's offset (see decalage_a).
Instant vers_utc(TempsLocal cible, seconds decalage, bool date, const date::time_zone* tz) {
    const Instant approche{cible.time_since_epoch() - decalage};
    if (!date) return approche;
    return Instant{cible.time_since_epoch() - decalage_a(approche, tz)};
}

// What one call knows beside the text being cut.
struct Contexte {
    TempsLocal local;
    // The whole sentence, checked, as the user wrote it.
    std::string_view phrase;
    std::optional<OrdreDate> ordre;
    // That of the text once rewritten, before any cut.
    const Apercu& apercu;
};

// Words of the patterns read beside a part of the day (see Apercu).
const Mots DEBUTS_DEMAIN{"demain tomorrow ma manana"}, DEBUTS_AUJOURDHUI{"aujourd today hoy"},
    DEBUTS_MIDI{"midi noon mediod"}, DEBUTS_MINUIT{"minuit midnight medianoche"};
// Those of RESTE_TEMPOREL but its numbers.
const Mots DEBUTS_TEMPORELS{LISTE_JOURS, LISTE_MOIS,
                            "demain tomorrow ma manana aujourd today hoy tonight midi noon mediod "
                            "minuit midnight medianoche"};

// A day the sentence names (today included: «aujourd'hui», «ce soir», a date that is today's).
using Jour = local_days;

struct JourDit {
    Jour jour;
    // May lie months ahead: its hour is read with the offset of that day.
    bool loin = false;
    // Said by words that are a time hint of the sentence: all but a date (whose month may be
    // cut short, "feb").
    bool indice = true;
};

// A weekday said with a date is cut when it agrees («vendredi 18 décembre») and left, to be
// seen as a contradiction, when it does not.
void couper_jour_concordant(std::string& reste, Jour date) {
    const auto c = motifs_temps().jour_nomme.chercher(reste);
    if (!c) return;
    const TempsLocal veille = TempsLocal{date - days{1}};
    if (floor<days>(_prochain_jour(veille, c->groupe(reste, 1), false)) == date) {
        couper(reste, c->debut(), c->fin());
    }
}

// The day: after-tomorrow, tomorrow, a date, a span or an ordinal, a named weekday, then today;
// at most one of them. `partie_dite`: a part of the day was said.
std::optional<JourDit> lire_jour(std::string& reste, const Contexte& ctx, bool partie_dite) {
    const MotifsTemps& m = motifs_temps();
    const Jour aujourdhui = floor<days>(ctx.local);
    // Every way of saying after-tomorrow holds one of saying tomorrow: a sentence without the
    // latter is not searched for the former.
    if (ctx.apercu.contient(DEBUTS_DEMAIN) && m.demain.chercher(reste)) {
        if (m.apres_demain.chercher(reste)) {
            reste = m.apres_demain.remplacer_tout(reste, "");
            return JourDit{aujourdhui + days{2}};
        }
        reste = m.demain.remplacer_tout(reste, "");
        return JourDit{aujourdhui + days{1}};
    }
    if (const auto date = lire_date(reste, aujourdhui, ctx.phrase, ctx.ordre, ctx.apercu)) {
        couper_jour_concordant(reste, *date);
        return JourDit{*date, true, false};
    }
    if (const auto jour = lire_periode(reste, aujourdhui, partie_dite, ctx.apercu))
        return JourDit{*jour, true};
    const bool jour_dit = ctx.apercu.contient(DEBUTS_JOURS);
    if (const auto c = jour_dit ? m.jour_nomme.chercher(reste) : std::nullopt) {
        const Jour jour =
            floor<days>(_prochain_jour(ctx.local, c->groupe(reste, 1), c->present(2)));
        couper(reste, c->debut(), c->fin());
        return JourDit{jour};
    }
    if (!ctx.apercu.contient(DEBUTS_AUJOURDHUI)) return std::nullopt;
    if (const auto c = m.aujourdhui.chercher(reste)) {
        couper(reste, c->debut(), c->fin());
        return JourDit{aujourdhui};
    }
    return std::nullopt;
}

bool lettre_vaut(std::string_view s, char attendu) {
    return !s.empty() && std::tolower(static_cast<unsigned char>(s[0])) == attendu;
}

struct HeureLue {
    std::uint64_t heure, minute;
    // Said with its own am or pm.
    bool ampm;
    // The span to cut once the time is used; empty when already cut.
    std::size_t debut, fin;
    // Written as the time-hint pattern reads a time (see Analyse::indice_lu).
    bool indice = false;
};

// Whether the hour's digits, group 1 of `c` in `reste`, are a time hint of the sentence: the
// hint pattern reads one or two digits at the start of a word followed at once by «h», «:»,
// "am" or "pm" (see debut_de_mot).
bool heure_en_indice(const Correspondance& c, std::string_view reste) {
    const std::string_view chiffres = c.groupe(reste, 1);
    const auto debut = static_cast<std::size_t>(chiffres.data() - reste.data());
    const std::string_view suite = reste.substr(debut + chiffres.size());
    const bool marque =
        lettre_vaut(suite, 'h') || suite.starts_with(':') ||
        ((lettre_vaut(suite, 'a') || lettre_vaut(suite, 'p')) && lettre_vaut(suite.substr(1), 'm'));
    return marque && debut_de_mot(reste, debut);
}

HeureLue heure_avec_suffixe(const Correspondance& c, std::string_view reste,
                            std::string_view minute, std::string_view suffixe) {
    std::uint64_t h = valeur_decimale(c.groupe(reste, 1)).value_or(0);
    const std::uint64_t mn = valeur_decimale(minute).value_or(0);
    if (lettre_vaut(suffixe, 'p') && h < 12) h += 12;
    if (lettre_vaut(suffixe, 'a') && h == 12) h = 0;
    const bool ampm = lettre_vaut(suffixe, 'p') || lettre_vaut(suffixe, 'a');
    return {h, mn, ampm, c.debut(), c.fin(), heure_en_indice(c, reste)};
}

// Whether a preposition and a bare number («à 15», «a las 10», "at 9") are a time here: not
// alone, but beside a part of the day (any hour, read in that part) or beside a named day
// when the hour cannot be mistaken (8 to 23: "tomorrow at 3" may be 03:00 or 15:00).
bool nombre_seul_lisible(std::string_view nombre, bool partie, bool jour) {
    if (partie) return true;
    const auto h = valeur_decimale(nombre).value_or(0);
    return jour && h >= 8 && h <= 23;
}

// Whether the match opens the sentence, after a request prefix, and a task follows it: "at 6
// ring the plumber", «a las 6 llamar al fontanero».
bool en_tete(const Correspondance& c, std::string_view reste) {
    std::size_t debut = 0;
    if (const auto p = motifs_temps().prefixes.chercher(reste)) debut = p->fin();
    return c.debut() == debut && c.fin() < reste.size();
}

// Whether the clock time's preposition is French («à», «vers», an «a» without its accent), not
// English ("at", "around") nor Spanish («a las», «a la»).
bool preposition_francaise(std::string_view heure) {
    if (lettre_vaut(heure, 'v') || heure.starts_with("à") || heure.starts_with("À")) return true;
    return lettre_vaut(heure, 'a') && !lettre_vaut(heure.substr(1), 't') &&
           !lettre_vaut(heure.substr(1), 'r') && !lettre_vaut(heure.substr(2), 'l');
}

// Whether the match is a number alone followed by its decimal part («at 10.45 €»): a price or a
// quantity, no hour.
bool nombre_decimal(const Correspondance& c, std::string_view reste) {
    const std::string_view suite = reste.substr(c.fin());
    return !c.present(2) && !c.present(3) && suite.size() >= 2 &&
           (suite[0] == '.' || suite[0] == ',') && suite[1] >= '0' && suite[1] <= '9';
}

// The clock time: the first of these rules that yields an hour.
std::optional<HeureLue> lire_heure(std::string_view reste, bool partie, bool jour,
                                   const Apercu& apercu) {
    const MotifsTemps& m = motifs_temps();
    // Both clock-time patterns read the hour in digits: a text without any is not searched.
    const bool chiffres = apercu.chiffre();
    if (const auto c = chiffres ? m.heure.chercher(reste) : std::nullopt;
        c && !nombre_decimal(*c, reste)) {
        const std::string_view vu = reste.substr(c->debut(), c->fin() - c->debut());
        if (c->present(2) || c->present(3) || m.marque_heure.chercher(vu) ||
            nombre_seul_lisible(c->groupe(reste, 1), partie, jour)) {
            return heure_avec_suffixe(*c, reste, c->groupe(reste, 2), c->groupe(reste, 3));
        }
        // A bare hour opening the sentence: after an English or Spanish preposition, 1 to 7 are
        // afternoon hours; French reads the 24-hour clock as written.
        if (en_tete(*c, reste)) {
            HeureLue h = heure_avec_suffixe(*c, reste, {}, {});
            if (h.heure >= 1 && h.heure <= 7 && !preposition_francaise(reste.substr(c->debut())))
                h.heure += 12;
            // Read as a time by its place, it is one as plainly as "6pm".
            h.indice = true;
            return h;
        }
    }
    if (const auto c = chiffres ? m.heure_nue.chercher(reste) : std::nullopt) {
        const auto minute = c->present(2) ? c->groupe(reste, 2) : c->groupe(reste, 3);
        const auto suffixe = c->present(4) ? c->groupe(reste, 4) : c->groupe(reste, 5);
        return heure_avec_suffixe(*c, reste, minute, suffixe);
    }
    // Every word for noon and midnight is a time hint.
    if (const auto c = apercu.contient(DEBUTS_MIDI) ? m.midi.chercher(reste) : std::nullopt)
        return HeureLue{12, 0, true, c->debut(), c->fin(), true};
    if (!apercu.contient(DEBUTS_MINUIT)) return std::nullopt;
    if (const auto c = m.minuit.chercher(reste))
        return HeureLue{0, 0, true, c->debut(), c->fin(), true};
    return std::nullopt;
}

// What the words say of the moment: a local date-time, nothing, or a moment they do not let
// the analyser settle (a contradiction, or today's default hour already past), when the
// sentence must be left whole.
struct Moment {
    std::optional<TempsLocal> cible;
    bool abandon = false;
    // The day came from an explicit date.
    bool date = false;
    // The words read are a time hint of the sentence (see Analyse::indice_lu).
    bool indice = false;
};

constexpr Moment ABANDON{std::nullopt, true};

// The hour said, as the part of the day reads it; absent when they contradict each other.
std::optional<std::uint64_t> heure_voulue(const HeureLue& h,
                                          const std::optional<LecturePartie>& p) {
    if (!p) return h.heure;
    return heure_dans(p->partie, h.heure, h.ampm);
}

// The local date-time due, cutting what was understood out of `reste`. `jour_impose` is the
// day a duration of whole days already chose; the day rules are then not read. Without a day
// said, a time at or before now means tomorrow; a day said without a time means 09:00 (or the
// part of the day's hour), and a day said that is today keeps even a past time.
Moment lire_moment(std::string& reste, const Contexte& ctx, std::optional<Jour> jour_impose) {
    const Jour aujourdhui = floor<days>(ctx.local);
    const std::string avant = reste;
    auto partie = lire_partie(reste, ctx.apercu);
    const auto dit =
        jour_impose ? JourDit{*jour_impose} : lire_jour(reste, ctx, partie.has_value());
    // A part of the day alone, without a word that makes it a moment nor a day, is a noun.
    if (partie && !partie->repere && !dit) {
        reste = avant;
        partie.reset();
    }
    std::optional<Jour> jour;
    if (dit) jour = dit->jour;
    const bool date = dit && dit->loin;
    if (partie && partie->aujourdhui) {
        if (jour && *jour != aujourdhui) return ABANDON;
        jour = aujourdhui;
    }
    const Jour base = jour.value_or(aujourdhui);

    std::optional<HeureLue> heure;
    if (partie && partie->heure) {
        heure = HeureLue{partie->heure->first, partie->heure->second, false, 0, 0};
    } else {
        heure = lire_heure(reste, partie.has_value(), jour.has_value(), ctx.apercu);
    }
    // Time hints of the sentence: a part of the day or a time read at a word's start, any way
    // of saying a day but a date (whose month may be cut short, "feb"), a duration's day.
    const bool indice =
        (partie && partie->indice) || (dit && dit->indice) || (heure && heure->indice);
    if (heure) {
        const auto h = heure_voulue(*heure, partie);
        if (!h) return ABANDON;
        // An hour or minute out of range is no time at all, and its text stays. The small
        // hours of the night run past 23 into the next day.
        if (heure->heure <= 23 && heure->minute <= 59) {
            TempsLocal cible = TempsLocal{base} + hours{*h} + minutes{heure->minute};
            if (!jour && cible <= ctx.local) cible += days{1};
            couper(reste, heure->debut, heure->fin);
            return {cible, false, date, indice};
        }
        if (partie && partie->heure) return ABANDON;
    }
    // Whole days without an hour: the duration itself, exactly.
    if (jour_impose && !partie) return {};
    if (!partie && !jour) return {};
    TempsLocal cible =
        TempsLocal{base} + hours{partie ? heure_par_defaut(partie->partie) : std::uint64_t{9}};
    if (cible <= ctx.local) {
        if (!jour) return {cible + days{1}, false, false, indice};
        if (base == aujourdhui) return ABANDON;
    }
    return {cible, false, date, indice};
}

// Whether a day or a time is left in `reste` once read (RESTE_TEMPOREL).
bool reste_temporel(std::string_view reste) {
    const Apercu apercu(reste);
    return (apercu.chiffre() || apercu.contient(DEBUTS_TEMPORELS)) &&
           motifs_temps().reste_temporel.chercher(reste);
}

// The due instant of the sentence in `reste`, cutting what was read; absent when none, or
// abandoned when the sentence cannot be settled.
struct Lecture {
    std::optional<Instant> due_at;
    bool abandon = false;
    bool indice = false;
};

Lecture lire(std::string& reste, Apercu& apercu, const TexteUtf8& texte, Instant maintenant,
             const date::time_zone* tz, std::optional<OrdreDate> ordre) {
    const seconds decalage = decalage_a(maintenant, tz);
    const TempsLocal local{maintenant.time_since_epoch() + decalage};
    reste = reecrire(reste, floor<days>(local), apercu);
    const Contexte ctx{local, texte.vue(), ordre, apercu};
    const auto plafond = floor<seconds>(DERNIER_INSTANT - maintenant);
    const auto duree = lire_duree(reste, plafond, apercu);
    // Every duration starts with a time hint: «dans», "in", «en», «dentro».
    const bool indice = duree.has_value();
    // A duration too long to place ends the analysis and stays in the body, so that the caller
    // sees a time word left over.
    if (duree && !duree->longueur) return {std::nullopt, false, indice};
    if (duree && !duree->jours) return {maintenant + *duree->longueur, false, indice};

    std::optional<Jour> jour_impose;
    if (duree) jour_impose = floor<days>(ctx.local) + days{*duree->jours};
    const Moment moment = lire_moment(reste, ctx, jour_impose);
    if (moment.abandon) return {std::nullopt, true, indice};
    if (moment.cible)
        return {vers_utc(*moment.cible, decalage, moment.date, tz), false, indice || moment.indice};
    if (duree) return {maintenant + *duree->longueur, false, indice};
    return {};
}

}  // namespace

Analyse analyser(const TexteUtf8& texte, std::optional<Instant> now, const date::time_zone* tz,
                 std::optional<OrdreDate> ordre) {
    const Instant maintenant = now ? *now : maintenant_utc();
    std::string entree(blancs_otes(texte.vue()));
    // What the sentence holds, to search it only for what it may say.
    Apercu apercu(entree);
    const Niveau severity = lire_severite(entree, apercu);
    NomsMasques noms;
    std::string reste = noms.masquer(entree, apercu);
    Lecture lue = lire(reste, apercu, texte, maintenant, tz, ordre);
    // A day or a time left unread beside the one read: the words say two moments, or one the
    // analyser cannot read, and the due time read could contradict them.
    if (lue.due_at && reste_temporel(reste)) lue.abandon = true;
    if (lue.abandon)
        return {nettoyer_corps(entree, texte.vue()), std::nullopt, lue.indice, severity};
    return {noms.rendre(nettoyer_corps(reste, texte.vue())), lue.due_at, lue.indice, severity};
}

Analyse analyser(std::string_view texte, std::optional<Instant> now, const date::time_zone* tz,
                 std::optional<OrdreDate> ordre) {
    return analyser(TexteUtf8(texte), now, tz, ordre);
}

bool contient_indice_temporel(const TexteUtf8& texte) {
    return contient_indice_temporel(texte, 0);
}

bool contient_indice_temporel(const TexteUtf8& texte, std::size_t depuis) {
    return motifs_temps().indice_temporel.chercher(texte.vue(), depuis).has_value();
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
    const auto cible = motifs_temps().jour_entier.indice(nom.vue());
    if (!cible) throw std::invalid_argument("Jour inconnu : " + std::string(nom.vue()));
    const unsigned aujourdhui = weekday{floor<days>(local)}.iso_encoding() - 1;
    const unsigned ecart = (static_cast<unsigned>(*cible) + 7 - aujourdhui) % 7;
    return local + days{ecart == 0 ? 7 : ecart};
}

}  // namespace qova::core
