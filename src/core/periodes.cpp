/*
 * Turns a span of days or an ordinal day said in a sentence into one calendar day and cuts its
 * words out. lire_periode tries the six kinds of a table in turn: a check on the words present,
 * then the pattern, then the function that works out the day from the match; the first to give a
 * day wins. A day of the month said as an ordinal is tried last. Today is a parameter, so the
 * clock is not read here.
 */
#include "core/periodes.h"

#include <array>

#include "core/motifs_temps.h"
#include "core/texte_temps.h"

namespace qova::core {
namespace {

using namespace std::chrono;

// Groups 1 to 4 are the rank, 5 the last, 6 the weekday, 7 the month left unnamed, 8 a named
// month. jour_nieme reads them by number, so a capturing group added here shifts its indices.
constexpr std::string_view JOUR_NIEME =
    R"({DEBUT}(?:(?:the|le|el|on\s++the)\s++)?(?:(first|1st|premier|1er|primer)|(second|2nd|deuxi[èe]me|2e|segundo)|(third|3rd|troisi[èe]me|3e|tercer)|(fourth|4th|quatri[èe]me|4e|cuarto)|(last|dernier|[úu]ltimo))\s++({JOURS})\s++(?:of|de|du|del|d['’])\s*+(?:(?:the|el|ce|this)\s++)?(?:(month|mois|mes)|({MOIS}))\b)";
constexpr std::string_view JOUR_SEMAINE_PROCHAINE =
    R"({DEBUT}(?:(?:le|el|on)\s++)?({JOURS})\s++(?:(?:de\s++)?(?:la\s++)?(?:semaine\s++prochaine|semana\s++(?:que\s++viene|pr[óo]xima)|pr[óo]xima\s++semana)|(?:of\s++)?next\s++week)\b)";
// The openings («d'ici la», "before the") belong to the match so that they are cut with it; they
// do not move the day. «fin de semaine» is read here as a Friday, while «fin de semana» is left to
// WEEK_END, a Saturday.
constexpr std::string_view FIN_SEMAINE =
    R"({DEBUT}(?:(?:d['’]\s*+ici|avant|by|before|para|hacia)\s++)?(?:(?:à\s++)?la\s++|the\s++|a\s++)?(?:fin\s++de\s++(?:la\s++)?semaine|end\s++of\s++(?:the\s++|this\s++)?week|finales\s++de\s++(?:la\s++)?semana|final\s++de\s++(?:la\s++)?semana)\b)";
// The lookahead leaves unread a week-end followed by "after", «d'après» or «que viene», which is
// not the coming one.
constexpr std::string_view WEEK_END =
    R"({DEBUT}(?:(?:ce|this|este|el|le|the|on\s++the|over\s++the|pendant\s++le)\s++)?(?:week[- ]?end|finde|fin\s++de\s++semana)\b(?!\s++(?:after|d'après|apr[èe]s|siguiente|que\s++viene)))";
constexpr std::string_view SEMAINE_PROCHAINE =
    R"({DEBUT}(?:(?:la\s++)?semaine\s++prochaine|(?:la\s++)?semana\s++(?:que\s++viene|pr[óo]xima)|(?:la\s++)?pr[óo]xima\s++semana|next\s++week)\b)";
constexpr std::string_view FIN_MOIS =
    R"({DEBUT}(?:(?:d['’]\s*+ici|avant|by|before|para|hacia)\s++)?(?:(?:à\s++)?la\s++|the\s++|a\s++)?(?:fin\s++(?:du|de)\s++mois|end\s++of\s++(?:the\s++|this\s++)?month|fin(?:ales)?\s++de(?:l)?\s++mes)\b)";
// Group 2 is «día», 3 the number, 4 the ordinal mark. The lookaheads keep out a number that opens
// a date or a time: «le 12/05», «le 8 h».
constexpr std::string_view JOUR_DU_MOIS =
    R"({DEBUT}(?:on\s++the|the|le|el|(el\s++)?(d[ií]a))\s++([0-9]{1,2})(er|st|nd|rd|th|º|°)?\b(?![\s.]*+[0-9/:])(?!\s*+h\b))";

// Monday of the week of `jour`.
local_days lundi(local_days jour) {
    // ISO numbers run from Monday 1 to Sunday 7, so a Sunday goes back six days and a Monday stays
    // put.
    return jour - days{weekday{jour}.iso_encoding() - 1};
}

// The `rang`th (1 to 4; 0 the last) weekday `jour` of the month of `mois`.
local_days nieme(year_month mois, unsigned jour, unsigned rang) {
    // `jour` counts from Monday 0 but weekday from Sunday 0: 6 gives 7 % 7 = 0, Sunday.
    const weekday wd{(jour + 1) % 7};
    if (rang == 0) return local_days{mois.year() / mois.month() / wd[last]};
    // Every month has a fourth of each weekday, so ranks 1 to 4 give a real date; a fifth might
    // not exist.
    return local_days{mois.year() / mois.month() / wd[rang]};
}

std::optional<local_days> jour_nieme(const Correspondance& c, std::string_view reste,
                                     local_days aujourdhui) {
    // Stays 0, the last, when none of groups 1 to 4 is present.
    unsigned rang = 0;
    for (unsigned g = 1; g <= 4; ++g)
        if (c.present(g)) rang = g;
    const auto jour = jour_du_nom(c.groupe(reste, 6));
    if (!jour) return std::nullopt;
    const year_month_day ajd{aujourdhui};
    year_month mois = ajd.year() / ajd.month();
    months pas{1};
    if (c.present(8)) {
        const auto nom = motifs_temps().mois_entier.indice(c.groupe(reste, 8));
        if (!nom) return std::nullopt;
        mois = ajd.year() / month{static_cast<unsigned>(*nom) + 1};
        pas = months{12};
    }
    // The day is worked out afresh in the later month, where the same rank falls on another date.
    // On the 14th of a month that began on a Thursday, the first Tuesday was the 6th, so the
    // search moves on by a month, or by a year for a named month. Today itself is kept.
    if (nieme(mois, *jour, rang) < aujourdhui) mois += pas;
    return nieme(mois, *jour, rang);
}

std::optional<local_days> jour_semaine_prochaine(const Correspondance& c, std::string_view reste,
                                                 local_days aujourdhui) {
    const auto jour = jour_du_nom(c.groupe(reste, 1));
    if (!jour) return std::nullopt;
    // Counted from this week's Monday, not from today: on a Wednesday, «vendredi» (4) is Monday +
    // 11, nine days ahead.
    return lundi(aujourdhui) + days{7 + *jour};
}

std::optional<local_days> fin_semaine(const Correspondance&, std::string_view, local_days ajd) {
    const local_days vendredi = lundi(ajd) + days{4};
    // On a Saturday this week's Friday is past, and the next one is six days ahead.
    return vendredi >= ajd ? vendredi : vendredi + days{7};
}

std::optional<local_days> week_end(const Correspondance&, std::string_view, local_days ajd) {
    const local_days samedi = lundi(ajd) + days{5};
    return samedi >= ajd ? samedi : ajd;
}

std::optional<local_days> semaine_prochaine(const Correspondance&, std::string_view,
                                            local_days ajd) {
    // One to seven days ahead, never today: seven on a Monday.
    return lundi(ajd) + days{7};
}

std::optional<local_days> fin_mois(const Correspondance&, std::string_view, local_days ajd) {
    const year_month_day d{ajd};
    return local_days{d.year() / d.month() / last};
}

// The next day `numero` of a month not yet past.
std::optional<local_days> jour_du_mois(unsigned numero, local_days aujourdhui) {
    const year_month_day ajd{aujourdhui};
    year_month mois = ajd.year() / ajd.month();
    // Three months are enough for 1 to 31: on 31 January the 30th is past, February has none, and
    // March gives it. Without d.ok(), a missing day would roll over into the following month.
    for (int i = 0; i < 3; ++i, mois += months{1}) {
        const year_month_day d = mois.year() / mois.month() / day{numero};
        if (d.ok() && local_days{d} >= aujourdhui) return local_days{d};
    }
    return std::nullopt;
}

using Lecture = std::optional<local_days> (*)(const Correspondance&, std::string_view, local_days);

// Words each kind needs (see Apercu): one of each list.
const Mots DEBUTS_FIN{"fin end"}, DEBUTS_SEMAINE{"semaine semana week"},
    DEBUTS_SEMAINE_PROCHAINE{"semaine semana next"}, DEBUTS_MOIS_SEUL{"mois month mes"},
    DEBUTS_WEEK_END{"week fin"},
    // «1st», «2e», «último» start their words as «st», «e», «ltimo».
    DEBUTS_RANG{
        "first st premier er primer second nd deuxieme e segundo third rd troisieme "
        "tercer fourth th quatrieme cuarto last dernier ltimo ultimo"};

struct Periode {
    Motif motif;
    // May refuse a match by returning nothing; the next kind is then tried.
    Lecture lecture;
    // Absent past the first ones.
    std::array<const Mots*, 2> besoins;
};

// The order matters: a weekday of next week comes before next week alone, whose pattern would
// match inside it, give the Monday and leave the weekday in the text.
const std::array<Periode, 6>& periodes() {
    static const std::array<Periode, 6> toutes{{
        {Motif([] { return source_developpee(JOUR_NIEME); }),
         jour_nieme,
         {&DEBUTS_JOURS, &DEBUTS_RANG}},
        {Motif([] { return source_developpee(JOUR_SEMAINE_PROCHAINE); }),
         jour_semaine_prochaine,
         {&DEBUTS_JOURS, &DEBUTS_SEMAINE_PROCHAINE}},
        {Motif([] { return source_developpee(FIN_SEMAINE); }),
         fin_semaine,
         {&DEBUTS_FIN, &DEBUTS_SEMAINE}},
        {Motif([] { return source_developpee(WEEK_END); }), week_end, {&DEBUTS_WEEK_END, nullptr}},
        {Motif([] { return source_developpee(SEMAINE_PROCHAINE); }),
         semaine_prochaine,
         {&DEBUTS_SEMAINE_PROCHAINE, nullptr}},
        {Motif([] { return source_developpee(FIN_MOIS); }),
         fin_mois,
         {&DEBUTS_FIN, &DEBUTS_MOIS_SEUL}},
    }};
    return toutes;
}

// Each list given must have a word in the text. An overview that still holds words already cut
// costs only a useless search, since the pattern decides.
bool lisible(const Periode& p, const Apercu& apercu) {
    for (const Mots* mots : p.besoins)
        if (mots != nullptr && !apercu.contient(*mots)) return false;
    return true;
}

const Motif& motif_jour_du_mois() {
    static const Motif motif([] { return source_developpee(JOUR_DU_MOIS); });
    return motif;
}

// «le 1er», "the 21st", «el día 5», and «le 2» beside a part of the day.
std::optional<local_days> ordinal(std::string& reste, local_days aujourdhui, bool partie_dite,
                                  const Apercu& apercu) {
    static const Mots article{"on the le el d dia"};
    if (!apercu.chiffre() || !apercu.contient(article)) return std::nullopt;
    const auto c = motif_jour_du_mois().chercher(reste);
    // A bare «le 2» could number anything, so «día», an ordinal mark or a part of the day must
    // back it.
    if (!c || !(c->present(2) || c->present(4) || partie_dite)) return std::nullopt;
    const auto numero = valeur_decimale(c->groupe(reste, 3)).value_or(0);
    if (numero < 1 || numero > 31) return std::nullopt;
    const auto jour = jour_du_mois(static_cast<unsigned>(numero), aujourdhui);
    if (jour) couper(reste, c->debut(), c->fin());
    return jour;
}

}  // namespace

std::optional<local_days> lire_periode(std::string& reste, local_days aujourdhui, bool partie_dite,
                                       const Apercu& apercu) {
    for (const Periode& p : periodes()) {
        if (!lisible(p, apercu)) continue;
        const auto c = p.motif.chercher(reste);
        if (!c) continue;
        // Read before the cut, because the groups of the match are looked up in `reste` as it was
        // searched.
        const auto jour = p.lecture(*c, reste, aujourdhui);
        if (!jour) continue;
        couper(reste, c->debut(), c->fin());
        return jour;
    }
    return ordinal(reste, aujourdhui, partie_dite, apercu);
}

}  // namespace qova::core
