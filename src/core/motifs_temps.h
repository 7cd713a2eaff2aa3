#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/apercu.h"
#include "core/motif.h"

namespace qova::core {

// Names of each weekday in French, English and Spanish, Monday first (the numbering of
// weekdays in ISO dates less one). Each entry is a piece of pattern, used as is.
inline constexpr std::array<std::string_view, 7> JOURS = {
    "lundi|monday|lunes",      "mardi|tuesday|martes",    "mercredi|wednesday|mi[ée]rcoles",
    "jeudi|thursday|jueves",   "vendredi|friday|viernes", "samedi|saturday|s[áa]bado",
    "dimanche|sunday|domingo",
};

// The time expressions the analyser reads, as pattern texts.
// Counts said in words, for durations («dans une heure», "in two weeks», «en media hora»): each
// entry a value and its names in the three languages, a piece of pattern used as is.
struct NombreEnMots {
    unsigned valeur;
    std::string_view noms;
};
inline constexpr std::array<NombreEnMots, 16> NOMBRES = {{
    {1, "une?|an?|one|un[oa]"},
    {2, "deux|two|dos"},
    {3, "trois|three|tres"},
    {4, "quatre|four|cuatro"},
    {5, "cinq|five|cinco"},
    {6, "six|seis"},
    {7, "sept|seven|siete"},
    {8, "huit|eight|ocho"},
    {9, "neuf|nine|nueve"},
    {10, "dix|ten|diez"},
    {11, "onze|eleven|once"},
    {12, "douze|twelve|doce"},
    {15, "quinze|fifteen|quince"},
    {20, "vingt|twenty|veinte"},
    {30, "trente|thirty|treinta"},
    {45, "quarante[- ]cinq|forty[- ]five|cuarenta y cinco"},
}};

// Names of each month, January first, with their usual short forms.
inline constexpr std::array<std::string_view, 12> MOIS = {
    "janvier|janv|january|jan|enero|ene",
    "f[ée]vrier|f[ée]vr?|february|feb|febrero",
    "mars|march|mar|marzo",
    "avril|avr|april|apr|abril|abr",
    "mai|may|mayo",
    "juin|june|jun|junio",
    "juillet|juil|july|jul|julio",
    "ao[ûu]t|august|aug|agosto|ago",
    "septembre|september|sept?|septiembre|setiembre",
    "octobre|october|oct|octubre",
    "novembre|november|nov|noviembre",
    "d[ée]cembre|d[ée]c|december|diciembre|dic",
};

// A decimal digit of any script, exactly as \d reads it, for a pattern that starts with one:
// Unicode has no decimal digit between U+007F and U+0660, and written this way the engine
// can skip to the places where one may start, where \d must be tried at every character.
// The range is matched case-sensitively: its caseless form takes milliseconds to compile.
inline constexpr std::string_view CHIFFRE = R"((?:[0-9]|(?=(?-i:[\x{660}-\x{10ffff}]))\d))";

// Where a word starts, before a letter or a digit: the same as \b there, since the character
// before must then be no letter, digit or underscore. Written this way the engine turns away
// the places inside a word by looking at one character, where \b reads the Unicode
// properties of two. {DEBUT} stands for it, and only ever before a letter or a digit.
inline constexpr std::string_view DEBUT_DE_MOT = R"((?<![a-z0-9_])\b)";

// Digits are ASCII in the patterns below (the clock times above read any script): a leading
// [0-9] lets the engine skip to the places where a match can start, where \d, Unicode-wide,
// must be tried at every character.
// White-space runs in these patterns are possessive (\s++, \s*+): what follows a run never
// starts with white space, so they match what the plain forms match, and a long run of spaces
// costs linear time instead of quadratic.
//
// The words that open every duration, and the white space after them. Every match of DUREE
// starts with a match of this one, which compiles in a small fraction of the time: a sentence
// without it is not searched for a duration.
inline constexpr std::string_view OUVERTURE_DUREE = R"({DEBUT}(?:dans|in|en|dentro\s++de)\s++)";
// A relative duration, after its opening. {NOMBRE} stands for a count in words (NOMBRES).
// Groups: 1 a half before the unit («une demi-heure», "half an hour", «media hora»), 2 a quarter
// («un quart d'heure»), 3 the count (digits or words); then the unit, one group per kind: 4
// hours, with 5 the minutes written after them («1h30», «1 h 30 min»), 6 minutes, 7 days, 8
// weeks; then after «et», "and" or «y»: 9 a half («et demie», "and a half", «y media»), or 10 a
// count of minutes.
inline constexpr std::string_view DUREE =
    R"({OUVERTURE_DUREE}(?:(une\s++demi[- ]?|half\s++an?\s++|media\s++)|(un\s++quart\s++d['’]\s*+|a\s++quarter\s++(?:of\s++an\s++)?|un\s++cuarto\s++de\s++)|(\d+|{NOMBRE})\s*+))"
    R"((?:(h(?:eure|our|ora)?s?|hrs?)(?:\s*+(\d{1,2})(?:\s*+(?:min(?:ute)?s?|minutos?))?)?|(min(?:ute)?s?|minutos?|mn)|(j(?:our)?s?|days?|d[ií]as?)|(semaines?|weeks?|semanas?))\b)"
    R"((?:\s++(?:et|and|y)\s++(?:(demie?|a\s++half|media)\b|(\d+|{NOMBRE})\s*+(?:min(?:ute)?s?|minutos?)\b))?)";

// Clock times. Both patterns are written so that no two white-space runs can share the same
// spaces (as «\s*(\d{2})?\s*» or «\s*(?:…|\s*(am|pm))» would): they match exactly what those
// forms match, with the same groups, but a long run of spaces after a number costs linear
// time instead of quadratic (tens of seconds for 100 000 characters).
inline constexpr std::string_view HEURE =
    R"({DEBUT}(?:à|a|vers|at|around|a las|a la)\s*(\d{1,2})\s*(?:[h:](?:\s*(\d{2}))?\s*)?(am|pm|h)?\b)";
// A bare clock time. The ":MM" form also takes an am/pm after it (group 4), so that «6:30 pm»
// is 18:30 and «2:05pm» is 14:05; group 5 is the am/pm of a bare hour («3pm»).
// {CHIFFRE} stands for CHIFFRE.
inline constexpr std::string_view HEURE_NUE =
    R"({DEBUT}({CHIFFRE}{1,2})\s*(?:h\s*(\d{2})?|:(\d{2})(?:\s*(am|pm))?|(am|pm))\b)";
inline constexpr std::string_view MIDI = R"({DEBUT}(midi|noon|mediod[íi]a)\b)";
inline constexpr std::string_view MINUIT = R"({DEBUT}(minuit|midnight|medianoche)\b)";
inline constexpr std::string_view DEMAIN = R"({DEBUT}(?:demain|tomorrow|mañana|manana)\b)";
inline constexpr std::string_view APRES_DEMAIN =
    R"({DEBUT}(?:apr[èe]s[- ]demain|day after tomorrow|pasado mañana|pasado manana)\b)";
inline constexpr std::string_view JOUR_NOMME_DEBUT =
    R"({DEBUT}(?:le\s+|el\s+|on\s+)?(?:(?:next|this|coming|ce|este|pr[óo]ximo)\s+)?()";
inline constexpr std::string_view JOUR_NOMME_FIN =
    R"()(\s+(?:prochain|qui vient|next|pr[óo]ximo|que viene))?\b)";
// An explicit date written with the month's name, after an optional article: groups 1 the day
// and 2 the month («le 14 juillet», «14 de julio», "2nd of March"), or 3 the month and 4 the day
// ("March 2", "Mar 2nd"); 5 the year, optional. {MOIS} stands for every name of MOIS.
inline constexpr std::string_view DATE_MOIS =
    R"({DEBUT}(?:(?:le|el|the|on(?:\s++the)?)\s++)?(?:([0-9]{1,2})(?:er|re|st|nd|rd|th|º)?\s++(?:(?:de|of)\s++)?({MOIS})\b\.?|({MOIS})\b\.?\s++(?:the\s++)?([0-9]{1,2})(?:st|nd|rd|th)?\b)(?:,?\s++(?:de\s++)?([0-9]{4})\b)?)";
// A numeric date: 1 the article before it, 2 and 3 the two numbers, 4 the year (two or four
// digits), optional.
inline constexpr std::string_view DATE_CHIFFRES =
    R"({DEBUT}(?:(le|el|on|the|du|au|del|al)\s++)?([0-9]{1,2})/([0-9]{1,2})(?:/([0-9]{4}|[0-9]{2}))?\b(?!/))";
// The end of a span of weekdays, after its first day: «au mercredi», "to Wednesday", «al
// miércoles», «-vendredi».
inline constexpr std::string_view VERS_UN_JOUR =
    R"((?:\s*+[-–]\s*+|\s++(?:to|till|until|through|thru|au|al|à|a|hasta)\s++)(?:{JOURS})\b)";
// Today said in words.
inline constexpr std::string_view AUJOURDHUI = R"({DEBUT}(?:aujourd['’]\s*hui|today|hoy)\b)";
// A part of the day: 1 and 2 an hour and its minutes said before it, not after an article (a
// day: «le 2 au matin») («8h du soir», "8 in the
// evening", «a las 8 de la tarde»), 3 a determiner that makes it today's («ce soir», "this
// morning", «esta noche»), 4 another determiner («du», "in the", «por la»), 5 the word.
inline constexpr std::string_view PARTIE_DU_JOUR =
    R"({DEBUT}(?:(?:(?:à|a|vers|at|around|a\s++las|a\s++la)\s++)?(?<!le\s)(?<!el\s)(?<!the\s)([0-9]{1,2})(?:\s*+[h:](?:\s*+([0-9]{2}))?)?\s++)?)"
    R"((?:(ce|cet|cette|this|esta)\s++|(du|au|de\s++l['’]\s*+|de\s++la|in\s++the|at|por\s++la|en\s++la|en|dans\s++la|le|la|el)\s*+)?)"
    R"(({PARTIE})\b)";
// The words of a part of the day alone: a sentence without any is not searched further.
inline constexpr std::string_view MOTS_PARTIE =
    "tonight|soir(?:ée)?|matin(?:ée)?|apr[èe]s[- ]midi|nuit|morning|afternoon|evening|night|tarde|"
    "noche|ma[ñn]ana";
// Words that tell a sentence is English, French or Spanish, to know how to read «3/2»: frequent
// words of one language only.
inline constexpr std::string_view MOTS_ANGLAIS =
    R"({DEBUT}(?:the|on|at|in|my|and|to|with|for|call|buy|pay|send|meeting|tomorrow|tonight|today|next|remind|pm|am|past|quarter|half)\b)";
inline constexpr std::string_view MOTS_FRANCAIS =
    R"({DEBUT}(?:le|les|du|des|à|et|une|pour|avec|demain|ce|soir|appeler|acheter|envoyer|payer|rendez|réunion)\b)";
inline constexpr std::string_view MOTS_ESPAGNOLS =
    R"({DEBUT}(?:el|los|las|del|y|una|para|con|mañana|esta|hoy|llamar|comprar|enviar|pagar|cita|reunión)\b)";
// A word or token naming a day or a time, left in the text once the analysis is done: the
// sentence then says two moments, or one the analyser could not read, and no due time read
// beside it can be trusted. «le 14», «à 4» and "at 3" count: a day of the month, an hour
// that could be morning or afternoon. Each alternative, and each word of MOTS_TEMPORELS, is
// found at the start of a word and ends in its own way: the pattern is only asked whether
// it matches, and they are regrouped by their first letter behind one {DEBUT}.
inline constexpr std::string_view RESTE_TEMPOREL =
    R"([0-9]{1,2}\s*+[h:](?:\s*+[0-9]{1,2})?\b|[0-9]{1,2}\s*+(?:am|pm)\b|[0-9]{1,2}/[0-9]{1,2}\b|)"
    R"([0-9]{4}[-/.][0-9]{1,2}[-/.][0-9]{1,2}\b|)"
    R"(the\s++[0-9]{1,2}(?:st|nd|rd|th)\b|le\s++[0-9]{1,2}(?:er)?\b(?![\s.]*+[0-9])|)"
    R"(el\s++[0-9]{1,2}(?:er)?\b(?![\s.]*+[0-9])|à\s*+[0-9]{1,2}\b|at\s*+[0-9]{1,2}\b|)"
    R"(a\s++las\s*+[0-9]{1,2}\b|a\s++la\s*+[0-9]{1,2}\b)";
// The words of RESTE_TEMPOREL: days, months, times of the day; each one ends a word.
inline constexpr std::string_view MOTS_TEMPORELS =
    "demain|tomorrow|ma[ñn]ana|aujourd['’]\\s*+hui|today|hoy|tonight|midi|noon|mediod[íi]a|"
    "minuit|midnight|medianoche|lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche|monday|"
    "tuesday|wednesday|thursday|friday|saturday|sunday|lunes|martes|mi[ée]rcoles|jueves|viernes|"
    "s[áa]bado|domingo|janvier|f[ée]vrier|mars|avril|mai|juin|juillet|ao[ûu]t|septembre|octobre|"
    "novembre|d[ée]cembre|january|february|march|april|june|july|august|september|october|"
    "november|december|enero|febrero|marzo|abril|mayo|junio|julio|agosto|septiembre|setiembre|"
    "octubre|noviembre|diciembre";
// Every word of PREFIXES starts with «r», «p» or «n», every one of PREPOSITION_INITIALE with
// «a», «à» or «v»: the body is not searched for them when it starts otherwise.
inline constexpr std::string_view PREFIXES =
    R"(^\s*(?:rappelle[- ]moi\s+(?:de\s+|d')?|pense à\s+|remind me\s+(?:to\s+)?|recu[ée]rdame\s+(?:que\s+)?|(?:rappel|note|reminder|nota|recordatorio)\s*:\s*))";
// Any time hint. Spanish months, «tarde» and «noche» stand beside the French and English
// ones: a sentence such as «el 14 de julio a las 10» names a moment as plainly. Noon and
// midnight in every language are hints too: the analyser reads them, and a sentence whose only
// time word they are must not lose that time. The pattern only tells whether there is one: its
// alternatives are regrouped by their first letter.
inline constexpr std::string_view INDICE_TEMPOREL = R"({DEBUT}(?:{INDICES}))";
inline constexpr std::string_view INDICES =
    R"({CHIFFRE}{1,2}\s*[h:]|{CHIFFRE}{1,2}\s*(?:am|pm)|dans|in|en|dentro|demain|tomorrow|ma[ñn]ana|aujourd|today|hoy|ce soir|tonight|esta noche|matin|morning|midi|noon|mediod[íi]a|minuit|midnight|medianoche|après[- ]midi|afternoon|soir|evening|nuit|night|lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche|monday|tuesday|wednesday|thursday|friday|saturday|sunday|lunes|martes|mi[ée]rcoles|jueves|viernes|s[áa]bado|domingo|semaine|week|semana|mois|month|mes\b|prochain|next|pr[óo]ximo|janvier|f[ée]vrier|mars|avril|mai|juin|juillet|ao[ûu]t|septembre|octobre|novembre|d[ée]cembre|january|february|march|april|june|july|august|september|october|november|december|enero|febrero|marzo|abril|mayo\b|junio|julio|agosto|septiembre|setiembre|octubre|noviembre|diciembre|tarde|noche|{CHIFFRE}{1,2}/\d{1,2})";
inline constexpr std::string_view JOUR_SEMAINE =
    R"({DEBUT}(?:lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche|monday|tuesday|wednesday|thursday|friday|saturday|sunday|lunes|martes|mi[ée]rcoles|jueves|viernes|s[áa]bado|domingo)\b)";
inline constexpr std::string_view MARQUE_HEURE = R"(\d\s*h)";
// The words that only led to a time cut from the end of a body («appeler Jean à»).
inline constexpr std::string_view PREPOSITIONS_FINALES =
    "à|a|au|al|vers|at|around|a las|a la|de|del|le|el|pour|para";
inline constexpr std::string_view PREPOSITION_INITIALE =
    R"(^(?:à|a|au|vers|at|around|a las|a la)\s+)";
inline constexpr std::string_view ESPACES_MULTIPLES = R"(\s{2,})";

// The words a pattern needs one of, for Apercu, each written as the run of ASCII letters it
// starts with («mañana» as «ma», «miércoles» as «mi»), or for a word whose accented letter
// comes second, its second run, rarer in sentences than a lone «s» ("it's") or «d» («d'»):
// «sábado» as «bado», «déc» as «c», «décembre» as «cembre». A word counts only where a pattern
// wants it at a word's start or after white space: glued to letters before it, it would start
// another word.
inline constexpr std::string_view LISTE_JOURS =
    "lundi monday lunes mardi tuesday martes mercredi wednesday mi miercoles jeudi thursday "
    "jueves vendredi friday viernes samedi saturday bado sabado dimanche sunday domingo";
inline constexpr std::string_view LISTE_MOIS =
    "janvier january enero f fevrier february febrero mars march marzo avril april abril mai may "
    "mayo juin june junio juillet july julio ao aout august agosto septembre september "
    "septiembre setiembre octobre october octubre novembre november noviembre c cembre "
    "decembre december diciembre";
inline const Mots DEBUTS_JOURS{LISTE_JOURS};
inline const Mots DEBUTS_MOIS{LISTE_MOIS};
// The openings of every duration (OUVERTURE_DUREE).
inline const Mots DEBUTS_DUREE{"dans in en dentro"};

// Which name of a list a whole text is, by one search: each entry of the list is a piece of
// pattern, tried in order.
class NomsEntiers {
  public:
    template <std::size_t N>
    explicit NomsEntiers(const std::array<std::string_view, N>& noms)
        : motif_(source(noms.data(), N), Motif::Ancrage::ici) {}

    // The index of the first entry that matches all of `texte`; absent when none does.
    std::optional<std::size_t> indice(std::string_view texte) const;

  private:
    static std::string source(const std::string_view* noms, std::size_t nombre);
    Motif motif_;
};

// Every pattern of the analyser, compiled once on first use and then only read, from any thread.
struct MotifsTemps {
    MotifsTemps();

    Motif ouverture_duree, duree, heure, heure_nue, midi, minuit, demain, apres_demain, jour_nomme;
    Motif date_mois, date_chiffres, aujourdhui, partie_du_jour, mot_partie, reste_temporel;
    Motif mots_anglais, mots_francais, mots_espagnols;
    Motif prefixes, indice_temporel, jour_semaine, marque_heure;
    Motif preposition_finale, preposition_initiale, espaces_multiples;
    // A whole name of JOURS, MOIS or NOMBRES.
    NomsEntiers jour_entier, mois_entier, nombre_entier;
    // Single characters, matched at a given place: an edge character to trim (white space
    // among them, the same as `sans_blancs` trims), a decimal digit of any script.
    Motif bord, chiffre;
};

const MotifsTemps& motifs_temps();

// `source` with its shorthands written out: {DEBUT}, {CHIFFRE}, {VERS_UN_JOUR}, {JOURS} (every
// name of JOURS),
// {MOIS} (every name of MOIS) and {NOMBRE} (every count of NOMBRES).
std::string source_developpee(std::string_view source);

// The alternatives of an alternation, outside any group or class.
std::vector<std::string_view> separees(std::string_view alternatives);

// The value of a count in digits («15») or in words («une», "two", «quince»).
std::optional<std::uint64_t> valeur_du_nombre(std::string_view texte);

// The weekday a name means, Monday 0, its plural («jeudis», "fridays") included; absent for a
// word that names none.
std::optional<unsigned> jour_du_nom(std::string_view nom);

}  // namespace qova::core
