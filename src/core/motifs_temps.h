#pragma once

#include <array>
#include <memory>
#include <string_view>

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
inline constexpr std::string_view DUREE =
    R"(\b(?:dans|in|en|dentro de)\s+(\d+)\s*(min(?:ute)?s?|minutos?|h(?:eure|our|ora)?s?|j(?:our)?s?|days?|d[ií]as?)\b)";
// Clock times. Both patterns are written so that no two white-space runs can share the same
// spaces (as «\s*(\d{2})?\s*» or «\s*(?:…|\s*(am|pm))» would): they match exactly what those
// forms match, with the same groups, but a long run of spaces after a number costs linear
// time instead of quadratic (tens of seconds for 100 000 characters).
inline constexpr std::string_view HEURE =
    R"(\b(?:à|a|vers|at|around|a las|a la)\s*(\d{1,2})\s*(?:[h:](?:\s*(\d{2}))?\s*)?(am|pm|h)?\b)";
// A bare clock time. The ":MM" form also takes an am/pm after it (group 4), so that «6:30 pm»
// is 18:30 and «2:05pm» is 14:05; group 5 is the am/pm of a bare hour («3pm»).
inline constexpr std::string_view HEURE_NUE =
    R"(\b(\d{1,2})\s*(?:h\s*(\d{2})?|:(\d{2})(?:\s*(am|pm))?|(am|pm))\b)";
inline constexpr std::string_view MIDI = R"(\b(midi|noon|mediod[íi]a)\b)";
inline constexpr std::string_view MINUIT = R"(\b(minuit|midnight|medianoche)\b)";
inline constexpr std::string_view DEMAIN = R"(\b(?:demain|tomorrow|mañana|manana)\b)";
inline constexpr std::string_view APRES_DEMAIN =
    R"(\b(?:apr[èe]s[- ]demain|day after tomorrow|pasado mañana|pasado manana)\b)";
inline constexpr std::string_view JOUR_NOMME_DEBUT = R"(\b(?:le\s+|el\s+|on\s+)?()";
inline constexpr std::string_view JOUR_NOMME_FIN =
    R"()(\s+(?:prochain|qui vient|next|pr[óo]ximo|que viene))?\b)";
inline constexpr std::string_view PREFIXES =
    R"(^\s*(?:rappelle[- ]moi\s+(?:de\s+|d')?|pense à\s+|remind me\s+(?:to\s+)?|recu[ée]rdame\s+(?:que\s+)?|(?:rappel|note|reminder|nota|recordatorio)\s*:\s*))";
inline constexpr std::string_view INDICE_TEMPOREL =
    R"(\b(?:\d{1,2}\s*[h:]|\d{1,2}\s*(?:am|pm)|dans|in|en|dentro|demain|tomorrow|ma[ñn]ana|aujourd|today|hoy|ce soir|tonight|esta noche|matin|morning|midi|noon|après[- ]midi|afternoon|soir|evening|nuit|night|lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche|monday|tuesday|wednesday|thursday|friday|saturday|sunday|lunes|martes|mi[ée]rcoles|jueves|viernes|s[áa]bado|domingo|semaine|week|semana|mois|month|mes\b|prochain|next|pr[óo]ximo|janvier|f[ée]vrier|mars|avril|mai|juin|juillet|ao[ûu]t|septembre|octobre|novembre|d[ée]cembre|january|february|march|april|june|july|august|september|october|november|december|\d{1,2}/\d{1,2}))";
inline constexpr std::string_view JOUR_SEMAINE =
    R"(\b(?:lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche|monday|tuesday|wednesday|thursday|friday|saturday|sunday|lunes|martes|mi[ée]rcoles|jueves|viernes|s[áa]bado|domingo)\b)";
inline constexpr std::string_view MARQUE_HEURE = R"(\d\s*h)";
inline constexpr std::string_view PREPOSITION_FINALE =
    R"(\s+(?:à|a|au|vers|at|around|a las|a la|de|del)\s*$)";
inline constexpr std::string_view PREPOSITION_INITIALE =
    R"(^(?:à|a|au|vers|at|around|a las|a la)\s+)";
inline constexpr std::string_view ESPACES_MULTIPLES = R"(\s{2,})";

// Every pattern of the analyser, compiled once on first use and then only read, from any thread.
struct MotifsTemps {
    MotifsTemps();

    Motif duree, heure, heure_nue, midi, minuit, demain, apres_demain, jour_nomme;
    Motif prefixes, indice_temporel, jour_semaine, marque_heure;
    Motif preposition_finale, preposition_initiale, espaces_multiples;
    // One alternation of JOURS each, matching a whole name.
    std::array<std::unique_ptr<Motif>, 7> jour_entier;
    // Single characters, matched at a given place: an edge character to trim (white space
    // among them, the same as `sans_blancs` trims), a decimal digit of any script.
    Motif bord, chiffre;
};

const MotifsTemps& motifs_temps();

}  // namespace qova::core
