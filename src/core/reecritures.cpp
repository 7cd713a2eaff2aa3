#include "core/reecritures.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "core/langues.h"
#include "core/motifs_temps.h"
#include "core/parties_du_jour.h"
#include "core/texte_temps.h"

namespace qova::core {
namespace {

using namespace std::chrono;

// What one rewriting knows beside the match.
struct Situation {
    std::string_view texte;
    local_days aujourdhui;
    const Apercu& apercu;  // that of `texte`
    // Whether an hour of 1 to 7 said alone means the afternoon (see reecrire); worked out on
    // first need.
    mutable std::optional<bool> apres_midi_implicite;
};

bool apres_midi_implicite(const Situation& s) {
    if (!s.apres_midi_implicite) {
        std::string copie(s.texte);
        s.apres_midi_implicite =
            langue_de(s.texte) != Langue::francais && !lire_partie(copie, s.apercu);
    }
    return *s.apres_midi_implicite;
}

using Reecriture = std::string (*)(const Correspondance&, const Situation&);

// Whether a text may hold a match, by what every match holds (a digit, one of a few words).
using Porte = bool (*)(const Apercu&);

struct Regle {
    Motif motif;
    Reecriture reecriture;
    Porte porte;
};

std::uint64_t nombre(const Correspondance& c, const Situation& s, std::size_t groupe) {
    return valeur_du_nombre(c.groupe(s.texte, groupe)).value_or(0);
}

std::string tel_quel(const Correspondance& c, const Situation& s) {
    return std::string(c.groupe(s.texte, 0));
}

char initiale(const Correspondance& c, const Situation& s, std::size_t groupe, std::size_t i = 0) {
    return static_cast<char>(c.groupe(s.texte, groupe)[i] | 0x20);
}

// `heure`:00 moved by `decalage` minutes, around the clock.
std::pair<std::uint64_t, std::uint64_t> decale(std::uint64_t heure, std::int64_t decalage) {
    constexpr std::int64_t jour = 24 * 60;
    const std::int64_t total = (static_cast<std::int64_t>(heure) * 60 + decalage + jour) % jour;
    return {static_cast<std::uint64_t>(total / 60), static_cast<std::uint64_t>(total % 60)};
}

// A clock time as the bare pattern reads it, with "pm" where an hour alone means the afternoon.
std::string horloge(std::pair<std::uint64_t, std::uint64_t> h, const Situation& s) {
    const bool pm = h.first >= 1 && h.first <= 7 && apres_midi_implicite(s);
    return fmt::format("{}:{:02}{}", h.first, h.second, pm ? "pm" : "");
}

// «8h et quart», «10h moins le quart», «midi et demi», «9h moins 10»: groups 1 the hour or 2
// noon or midnight; 3 a quarter past, 4 half past, 5 a quarter to, 6 minutes to.
std::string horloge_francaise(const Correspondance& c, const Situation& s) {
    std::uint64_t h = nombre(c, s, 1);
    if (c.present(2)) h = initiale(c, s, 2, 2) == 'n' ? 0 : 12;
    std::int64_t m = 0;
    if (c.present(3)) m = 15;
    if (c.present(4)) m = 30;
    if (c.present(5)) m = -15;
    if (c.present(6)) m = -static_cast<std::int64_t>(nombre(c, s, 6));
    if (h > 23) return tel_quel(c, s);
    const auto [heure, minute] = decale(h, m);
    return fmt::format("{}h{:02}", heure, minute);
}

// «a las 6 y cuarto», «las 8 menos cuarto», «a la una y media»: group 1 the hour; 2 a quarter
// past, 3 half past, 4 a quarter to, 5 minutes to, 6 minutes past.
std::string horloge_espagnole(const Correspondance& c, const Situation& s) {
    const std::uint64_t h = nombre(c, s, 1);
    std::int64_t m = 0;
    if (c.present(2)) m = 15;
    if (c.present(3)) m = 30;
    if (c.present(4)) m = -15;
    if (c.present(5)) m = -static_cast<std::int64_t>(nombre(c, s, 5));
    if (c.present(6)) m = static_cast<std::int64_t>(nombre(c, s, 6));
    if (h > 23 || m > 59) return tel_quel(c, s);
    return "a las " + horloge(decale(h, m), s);
}

// "quarter past 4", "half past ten", "quarter to noon", "5 o'clock": group 1 half (else a
// quarter), 2 to (else past), 3 the hour or 4 noon or midnight, 5 the hour of o'clock.
std::string horloge_anglaise(const Correspondance& c, const Situation& s) {
    if (c.present(5))
        return nombre(c, s, 5) > 23 ? tel_quel(c, s) : horloge({nombre(c, s, 5), 0}, s);
    std::uint64_t h = nombre(c, s, 3);
    if (c.present(4)) h = initiale(c, s, 4) == 'n' ? 12 : 0;
    if (h > 12) return tel_quel(c, s);
    std::int64_t m = c.present(1) ? 30 : 15;
    if (c.present(2)) m = -m;
    return horloge(decale(h, m), s);
}

// "7.15pm", «8h10 PM», «à 10.45», «demain 10.45»: group 1 the preposition or the day, 2 the
// hour, 3 or 4 the minutes, 5 am or pm.
std::string horloge_a_point(const Correspondance& c, const Situation& s) {
    const std::string_view minutes = c.present(3) ? c.groupe(s.texte, 3) : c.groupe(s.texte, 4);
    return fmt::format("{}{}:{}{}", c.groupe(s.texte, 1), c.groupe(s.texte, 2),
                       minutes.empty() ? "00" : minutes, c.groupe(s.texte, 5));
}

// «13-15h», "8 - 11pm", «de 9h à 11h»: the start, with the end's mark when it has none. Groups
// 1 the opening word, 2 the start, 3 its mark, 4 the separator, 5 the end, 6 its mark, 7 the
// end's am or pm. A bare number before «à» or "a" without an opening word is no start: «salle 3
// à 15h».
std::string plage_d_heures(const Correspondance& c, const Situation& s) {
    const std::uint64_t debut = nombre(c, s, 2), fin = nombre(c, s, 5);
    if (debut > 23 || fin > 24) return tel_quel(c, s);
    const std::string_view separateur = c.groupe(s.texte, 4);
    const bool a = initiale(c, s, 4) == 'a' || separateur == "à";
    const bool et = initiale(c, s, 4) == 'e' || initiale(c, s, 4) == 'y' || separateur.size() == 3;
    const char ouverture = c.present(1) ? initiale(c, s, 1) : '\0';
    // «et», "and", «y» join a range only after «entre» or "between".
    if ((a && ouverture == '\0' && !c.present(3)) || (et && ouverture != 'e' && ouverture != 'b'))
        return tel_quel(c, s);
    if (c.present(3)) return fmt::format("{}{}", c.groupe(s.texte, 2), c.groupe(s.texte, 3));
    if (c.present(7)) {
        // "11-1pm" starts in the morning, "8-11pm" in the evening.
        const bool meme_moitie = debut <= fin || debut == 12;
        const bool pm = initiale(c, s, 7) == 'p';
        return fmt::format("{}{}", debut, meme_moitie == pm ? "pm" : "am");
    }
    if (!c.present(6) || debut >= fin) return tel_quel(c, s);
    return fmt::format("{}h", debut);
}

// «du 10 au 22 août», «3-5 décembre» → «10 août», «3 décembre»: group 1 or 2 the first day, 3
// the month.
std::string plage_de_jours(const Correspondance& c, const Situation& s) {
    return fmt::format("{} {}", c.groupe(s.texte, c.present(1) ? 1 : 2), c.groupe(s.texte, 3));
}

// "Dec 3–5", "from December 3rd to the 5th" → "Dec 3": group 1 the month, 2 the first day.
std::string plage_du_mois(const Correspondance& c, const Situation& s) {
    return fmt::format("{} {}", c.groupe(s.texte, 1), c.groupe(s.texte, 2));
}

// "from Monday to Wednesday", «du lundi au mercredi», «del lunes al miércoles»: group 1 the first
// day.
std::string plage_de_la_semaine(const Correspondance& c, const Situation& s) {
    return std::string(c.groupe(s.texte, 1));
}

// «tous les jeudis», "every friday", «cada lunes» (group 1), "fridays" (group 2): the weekday's
// name alone.
std::string jour_au_singulier(const Correspondance& c, const Situation& s) {
    const std::string_view nom = c.groupe(s.texte, c.present(1) ? 1 : 2);
    if (motifs_temps().jour_entier.indice(nom)) return std::string(nom);
    return std::string(nom.substr(0, nom.size() - 1));
}

// "in 1.5 hours", «dans 1,5 jour», «en 2,5 minutos» → "in 90 min", «dans 2160 min», «en 2 min et
// demie»: group 1 the opening, 2 the whole units, 3 their tenths or hundredths; the unit 4
// minutes, 5 hours, 6 days, 7 weeks. A length that is no whole half minute stays as written.
std::string duree_decimale(const Correspondance& c, const Situation& s) {
    const std::string_view decimales = c.groupe(s.texte, 3);
    const auto entier = valeur_decimale(c.groupe(s.texte, 2));
    if (!entier || *entier > 1'000'000'000) return tel_quel(c, s);
    const std::uint64_t centiemes =
        *entier * 100 + valeur_decimale(decimales).value_or(0) * (decimales.size() == 1 ? 10 : 1);
    std::uint64_t unite = 7 * 86400;
    if (c.present(4)) unite = 60;
    if (c.present(5)) unite = 3600;
    if (c.present(6)) unite = 86400;
    // In hundredths of a second.
    const std::uint64_t longueur = centiemes * unite;
    if (longueur % 3000 != 0) return tel_quel(c, s);
    const std::uint64_t minutes = longueur / 6000;
    const bool demie = longueur % 6000 != 0;
    return fmt::format("{} {} min{}", c.groupe(s.texte, 1), minutes, demie ? " et demie" : "");
}

// «dans un mois», "in 2 years": the days to the same date that many months or years ahead, the
// last day of a shorter month. Group 1 the opening, 2 the count, 3 the unit.
std::string mois_ou_annees(const Correspondance& c, const Situation& s) {
    const auto n = valeur_du_nombre(c.groupe(s.texte, 2));
    if (!n || *n > 1000) return tel_quel(c, s);
    const bool annees = initiale(c, s, 3) == 'a' || initiale(c, s, 3) == 'y';
    const year_month_day date{s.aujourdhui};
    const year_month cible =
        date.year() / date.month() + months{static_cast<int>(*n) * (annees ? 12 : 1)};
    const day jour = std::min(date.day(), (cible.year() / cible.month() / last).day());
    const auto ecart = local_days{cible.year() / cible.month() / jour} - s.aujourdhui;
    return fmt::format("{} {} jours", c.groupe(s.texte, 1), ecart.count());
}

template <const char* Texte>
std::string par(const Correspondance&, const Situation&) {
    return Texte;
}
constexpr char ONZE_HEURES[] = "11h", QUATORZE_HEURES[] = "14h", SEIZE_HEURES[] = "16h",
               DIX_SEPT_HEURES[] = "17h", DIX_HUIT_HEURES[] = "18h",
               APRES_MIDI[] = "cet après-midi", DEMAIN[] = "tomorrow", UN[] = "1 ",
               MAINTENANT[] = "dans 0 min";

constexpr std::string_view MOIS_OU_ANNEES =
    R"({DEBUT}((?:dans|in|en|dentro\s++de))\s++([0-9]+|{NOMBRE})\s*+(mois|months?|mes(?:es)?|ans?|ann[ée]es?|years?|a[ñn]os?)\b)";
constexpr std::string_view DUREE_DECIMALE =
    R"({DEBUT}((?:dans|in|en|dentro\s++de))\s++([0-9]+)[.,]([0-9]{1,2})\s*+(?:(min(?:ute)?s?|minutos?|mn)|(h(?:eure|our|ora)?s?|hrs?)|(j(?:our)?s?|days?|d[ií]as?)|(semaines?|weeks?|semanas?))\b)";
// Without its opening word, a span of days is written tight: «salle 3 - 5 décembre» may be a room.
constexpr std::string_view PLAGE_JOURS =
    R"({DEBUT}(?:(?:du|del|from(?:\s++the)?)\s++([0-9]{1,2})(?:er|st|nd|rd|th)?(?:\s++(?:au|al|to(?:\s++the)?)\s++|\s*+[-–]\s*+)|([0-9]{1,2})(?:er|st|nd|rd|th)?[-–])[0-9]{1,2}(?:st|nd|rd|th)?\s++((?:de\s++|of\s++)?(?:{MOIS}))\b)";
constexpr std::string_view PLAGE_DU_MOIS =
    R"({DEBUT}(?:from\s++)?({MOIS})\.?\s++([0-9]{1,2})(?:st|nd|rd|th)?(?:\s*+[-–]\s*+|\s++(?:to|till|until|through|thru)\s++(?:the\s++)?)[0-9]{1,2}(?:st|nd|rd|th)?\b(?![:.,]?[0-9]|\s*+[ap]m\b))";
constexpr std::string_view PLAGE_DE_LA_SEMAINE =
    R"({DEBUT}(?:from|du|del|de|desde)\s++({JOURS}){VERS_UN_JOUR})";
constexpr std::string_view PREMIER_DU_MOIS =
    R"({DEBUT}(?:(?:le|el|the)\s++)?(?:premier|primero|first)\s++(?:(?:de|of)\s++)?(?=(?:{MOIS})\b))";
constexpr std::string_view HEURE_FR =
    R"({DEBUT}(?:([0-9]{1,2})\s*+h(?:eures?)?|(midi|minuit))\s++(?:(et\s++quart)|(et\s++demie?)|(moins\s++le\s++quart)|moins\s++([0-9]{1,2}))\b)";
constexpr std::string_view HEURE_ES =
    R"({DEBUT}(?:a\s++)?las?\s++([0-9]{1,2}|una)\s++(?:(y\s++cuarto)|(y\s++media)|(menos\s++cuarto)|menos\s++([0-9]{1,2})|y\s++([0-9]{1,2}))\b)";
constexpr std::string_view HEURE_EN =
    R"({DEBUT}(?:(?:(?:a\s++)?quarter|(half))\s++(?:past|after|(to|till|before))\s++(?:([0-9]{1,2}|{NOMBRE})|(noon|midnight))|([0-9]{1,2})\s*+o['’]?clock)\b)";
constexpr std::string_view PLAGE_HEURES =
    R"({DEBUT}(?<![/:.,])(?:(de|from|entre|between|desde|du)\s++)?([0-9]{1,2})((?:\s*+h|:)(?:\s*+[0-9]{2})?|\s*+(?:am|pm))?\s*+(-|–|à|a|to|till|until|hasta|au|et|and|y)\s*+([0-9]{1,2})((?:\s*+h|:)(?:\s*+[0-9]{2})?)?(?:\s*+(am|pm))?\b(?![/.:]))";
constexpr std::string_view HEURE_AMPM =
    R"({DEBUT}()([0-9]{1,2})(?:\.([0-9]{2})|\s*+h\s*+([0-9]{2})?)\s*+(am|pm)\b)";
// «10.45» alone may be a price: a time only after a preposition or a day, and not before a
// currency.
constexpr std::string_view HEURE_POINT =
    R"({DEBUT}((?:at|à|a\s++las|a\s++la|around|vers|demain|tomorrow|ma[ñn]ana|today|aujourd['’]\s*+hui|hoy|tonight|ce\s++soir|esta\s++noche|{JOURS})\s++)([01]?[0-9]|2[0-3])\.([0-5][0-9])\b()()(?![.,]?[0-9])(?!\s*+(?:[€$£]|euros?\b|eur\b|dollars?\b|usd\b|pesos?\b)))";
constexpr std::string_view JOURS_PLURIELS =
    R"({DEBUT}(?:(?:tous\s++les|chaque|every|each|cada|todos\s++los|les|los)\s++((?:{JOURS})s?)|((?:lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche|monday|tuesday|wednesday|thursday|friday|saturday|sunday|s[áa]bado|domingo)s))\b)";
constexpr std::string_view FIN_DE_JOURNEE =
    R"({DEBUT}(?:(?:(?:en|à\s++la|d['’]\s*+ici\s++la)\s++)?fin\s++de\s++(?:la\s++)?journ[ée]e|(?:(?:by|at|before)\s++)?(?:the\s++)?(?:end\s++of\s++(?:the\s++)?(?:business\s++)?day|eod|close\s++of\s++business)|(?:a|para)\s++(?:[úu]ltima\s++hora|(?:el\s++)?final\s++del\s++d[íi]a))\b)";

// A text holding one of `Liste`'s words (see Apercu), given as a pointer to its text.
template <const std::string_view* Liste>
bool avec_mot(const Apercu& a) {
    static const Mots mots{*Liste};
    return a.contient(mots);
}
constexpr std::string_view FIN = "fin", DEBUT_APRES_MIDI = "debut but",
                           FIN_DE_JOURNEE_MOTS = "fin end eod close hora", MEDIA = "media",
                           CET = "cet cette", TMRW = "tmrw tmr tmw moro", MOIS = LISTE_MOIS,
                           JOURS = LISTE_JOURS, HEURE_FR_MOTS = "et moins",
                           HEURE_EN_MOTS = "quarter half clock oclock",
                           MAINTENANT_MOTS = "now maintenant tout ahora";

bool duree(const Apercu& a) {
    return a.contient(DEBUTS_DUREE);
}
bool duree_en_chiffres(const Apercu& a) {
    return a.chiffre() && a.contient(DEBUTS_DUREE);
}
bool date_possible(const Apercu& a) {
    return a.chiffre() && a.contient(DEBUTS_MOIS);
}
bool premier_du_mois_possible(const Apercu& a) {
    static const Mots premier{"premier primero first"};
    return a.contient(premier) && a.contient(DEBUTS_MOIS);
}
bool heure_espagnole_possible(const Apercu& a) {
    static const Mots article{"la las"}, suite{"y menos"};
    return a.contient(article) && a.contient(suite);
}
bool deux_nombres(const Apercu& a) {
    return a.nombres() >= 2;
}
// Glued to an «h», am or pm starts its own word: «8hpm».
bool heure_ampm_possible(const Apercu& a) {
    static const Mots ampm{"am pm ham hpm"};
    return a.chiffre() && a.contient(ampm);
}
bool heure_a_point_possible(const Apercu& a) {
    return a.chiffre() && a.point();
}

// In the order tried: a duration before the clock times its numbers could be read as, a range
// before the times it holds.
const std::array<Regle, 20>& regles() {
    static const std::array<Regle, 20> toutes{{
        {Motif([] { return source_developpee(MOIS_OU_ANNEES); }), mois_ou_annees, duree},
        {Motif([] { return source_developpee(DUREE_DECIMALE); }), duree_decimale,
         duree_en_chiffres},
        {Motif([] { return source_developpee(PLAGE_JOURS); }), plage_de_jours, date_possible},
        {Motif([] { return source_developpee(PLAGE_DU_MOIS); }), plage_du_mois, date_possible},
        {Motif([] { return source_developpee(PLAGE_DE_LA_SEMAINE); }), plage_de_la_semaine,
         avec_mot<&JOURS>},
        {Motif([] { return source_developpee(PREMIER_DU_MOIS); }), par<UN>,
         premier_du_mois_possible},
        {Motif([] { return source_developpee(HEURE_FR); }), horloge_francaise,
         avec_mot<&HEURE_FR_MOTS>},
        {Motif([] { return source_developpee(HEURE_ES); }), horloge_espagnole,
         heure_espagnole_possible},
        {Motif([] { return source_developpee(HEURE_EN); }), horloge_anglaise,
         avec_mot<&HEURE_EN_MOTS>},
        {Motif([] { return source_developpee(PLAGE_HEURES); }), plage_d_heures, deux_nombres},
        {Motif([] { return source_developpee(HEURE_AMPM); }), horloge_a_point, heure_ampm_possible},
        {Motif([] { return source_developpee(HEURE_POINT); }), horloge_a_point,
         heure_a_point_possible},
        {Motif([] { return source_developpee(JOURS_PLURIELS); }), jour_au_singulier,
         avec_mot<&JOURS>},
        {Motif([] { return source_developpee(R"({DEBUT}(?:en\s++)?fin\s++de\s++matin[ée]e\b)"); }),
         par<ONZE_HEURES>, avec_mot<&FIN>},
        {Motif([] {
             return source_developpee(
                 R"({DEBUT}(?:en\s++)?d[ée]but\s++d['’]\s*+apr[èe]s[- ]midi\b)");
         }),
         par<QUATORZE_HEURES>, avec_mot<&DEBUT_APRES_MIDI>},
        {Motif([] {
             return source_developpee(R"({DEBUT}(?:en\s++)?fin\s++d['’]\s*+apr[èe]s[- ]midi\b)");
         }),
         par<DIX_SEPT_HEURES>, avec_mot<&FIN>},
        {Motif([] { return source_developpee(FIN_DE_JOURNEE); }), par<DIX_HUIT_HEURES>,
         avec_mot<&FIN_DE_JOURNEE_MOTS>},
        {Motif([] { return source_developpee(R"({DEBUT}a\s++media\s++tarde\b)"); }),
         par<SEIZE_HEURES>, avec_mot<&MEDIA>},
        {Motif([] { return source_developpee(R"({DEBUT}(?:cet|cette)\s++apr[èe]m\b)"); }),
         par<APRES_MIDI>, avec_mot<&CET>},
        {Motif([] { return source_developpee(R"({DEBUT}(?:tmrw|tmr|tmw|2moro)\b)"); }), par<DEMAIN>,
         avec_mot<&TMRW>},
    }};
    return toutes;
}

// "now", «maintenant», «ahora»: due at once, as a duration of nothing.
const Regle& maintenant() {
    static const Regle regle{
        Motif([] {
            return source_developpee(
                R"({DEBUT}(?:(?:right\s++)?now|maintenant|tout\s++de\s++suite|ahora(?:\s++mismo)?)\b(?!\s*+[,:]?\s*+(?:que|that)\b))");
        }),
        par<MAINTENANT>, avec_mot<&MAINTENANT_MOTS>};
    return regle;
}

// `texte` with every match of the rule rewritten; absent when there is none.
std::optional<std::string> appliquer(const Regle& regle, const std::string& texte, Situation& s) {
    std::string sortie;
    std::size_t copie = 0;
    for (std::size_t depuis = 0; const auto c = regle.motif.chercher(texte, depuis);) {
        s.texte = texte;
        sortie.append(texte, copie, c->debut() - copie).append(regle.reecriture(*c, s));
        copie = c->fin();
        if (c->fin() == c->debut()) break;
        depuis = c->fin();
    }
    if (copie == 0) return std::nullopt;
    return sortie.append(texte, copie);
}

}  // namespace

std::string reecrire(std::string_view texte, local_days aujourdhui, Apercu& apercu) {
    std::string sortie(texte);
    Situation s{sortie, aujourdhui, apercu, std::nullopt};
    const auto appliquee = [&](const Regle& regle) {
        if (!regle.porte(apercu)) return;
        if (auto nouvelle = appliquer(regle, sortie, s)) {
            sortie = std::move(*nouvelle);
            // What the rule wrote may hold words the overview lacks.
            apercu = Apercu(sortie);
        }
    };
    for (const Regle& regle : regles()) appliquee(regle);
    appliquee(maintenant());
    return sortie;
}

}  // namespace qova::core
