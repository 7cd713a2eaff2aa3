#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/dates.h"
#include "core/rappel.h"
#include "core/temps.h"
#include "core/utf8.h"

namespace date {
class time_zone;
}

namespace qova::core {

// What a sentence says: the task, and when it is due (absent when no time was understood).
struct Analyse {
    std::string body;
    std::optional<Instant> due_at;
    // The words read are a time hint of the sentence, one contient_indice_temporel finds in it:
    // a duration, a day said in words, noon, midnight, a part of the day or a clock time with
    // its «h», «:», am or pm read at a word's start, or words read as one of them («en fin
    // de journée», "quarter past 4", "at 6" opening the sentence). False says nothing (a date,
    // nothing read).
    bool indice_lu = false;
    // Said by a marker at the sentence's start or end («urgent :», "asap", «importante»).
    Niveau severity = Niveau::normal;
};

// A wall-clock date-time in some zone.
using TempsLocal = std::chrono::local_time<std::chrono::microseconds>;

// Splits a French, English or Spanish sentence into its task and its due instant
// («appeler Jean dans 10 min» → «appeler Jean», now + 10 min). `now` defaults to the current
// instant. Local times are those of `tz`, or of the system's zone as the C library sees it
// (TZ honoured) when `tz` is null, as every caller but the tests passes it. `ordre` reads an
// English "3/2" whose numbers could both be months; the system locale's order when absent.
// A sentence whose words name a moment the analyser cannot settle beside the one it read
// (two days, an impossible date, a part of the day already over) gets no due time and keeps
// its words in the body. Never throws for any text; ill-formed UTF-8 is read with each bad
// sequence turned into U+FFFD.
Analyse analyser(std::string_view texte, std::optional<Instant> now = std::nullopt,
                 const date::time_zone* tz = nullptr,
                 std::optional<OrdreDate> ordre = std::nullopt);
// The same on a text already checked, for a caller that hands one sentence to several of these
// functions.
Analyse analyser(const TexteUtf8& texte, std::optional<Instant> now = std::nullopt,
                 const date::time_zone* tz = nullptr,
                 std::optional<OrdreDate> ordre = std::nullopt);

// Whether the text speaks of a moment at all, understood or not («ce soir», «en mars»).
// An absent text is an empty one.
bool contient_indice_temporel(std::string_view texte);
bool contient_indice_temporel(const TexteUtf8& texte);
// Whether such a hint starts at or after byte `depuis` of the text (the first byte of a
// character), the text before it read as its context.
bool contient_indice_temporel(const TexteUtf8& texte, std::size_t depuis);

// A due instant more than 2 minutes in the past moved forward by whole days, or whole weeks when
// `texte` names a weekday, until it lies after `now`; a later one, or absent, unchanged.
std::optional<Instant> rattraper_le_passe(std::optional<Instant> echeance, std::string_view texte,
                                          std::optional<Instant> now = std::nullopt);
std::optional<Instant> rattraper_le_passe(std::optional<Instant> echeance, const TexteUtf8& texte,
                                          std::optional<Instant> now = std::nullopt);

// `local` moved forward to the next day named `mot` (as the weekday pattern matches it), 1 to 7
// days later with the time of day kept: the same weekday is a week later. The qualifier
// («prochain», «next») never changes the date. Throws std::invalid_argument for a word that
// names no weekday.
TempsLocal _prochain_jour(TempsLocal local, std::string_view mot, bool prochain);

}  // namespace qova::core
