#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/apercu.h"

namespace qova::core {

enum class Partie { matin, apres_midi, soir, nuit };

// A part of the day said in a sentence.
struct LecturePartie {
    Partie partie;
    // Today's by its words: «ce soir», "tonight", "this morning", «esta noche».
    bool aujourdhui;
    // The hour and minutes said with it («8h du soir», "8 in the evening», «8 de la tarde»),
    // as written (8, not 20).
    std::optional<std::pair<std::uint64_t, std::uint64_t>> heure;
    // Said with a word that makes it a moment: a determiner («ce», "this", «du», "in the", «por
    // la», not a bare «le», «la» or «el»), "tonight", or an hour. Alone («soirée crêpes»,
    // "afternoon tea") it is a moment only beside a day.
    bool repere;
    // Its word starts a word (see debut_de_mot): it is then a time hint of the sentence, as
    // every word of a part of the day starts with one, but «apres-midi», which holds «midi».
    bool indice;
};

// The first part of the day of `reste`, cut out of it with its hour when one goes with it.
// «mañana» alone is tomorrow, not the morning: it is a part of the day only after a
// determiner («esta mañana», «por la mañana», «de la mañana»). `apercu`: that of `reste`.
std::optional<LecturePartie> lire_partie(std::string& reste, const Apercu& apercu);

// The hour of the day that `heure` means in `partie`: 8 in the evening is 20, 1 at night is 25
// (1 o'clock the next day). Absent when the part contradicts it (15h in the morning, 8am in the
// evening). `ampm_dit`: the hour came with its own am or pm.
std::optional<std::uint64_t> heure_dans(Partie partie, std::uint64_t heure, bool ampm_dit);

// The hour a part of the day means when no hour is said: morning 09:00, afternoon 15:00,
// evening 19:00, night 22:00.
std::uint64_t heure_par_defaut(Partie partie);

}  // namespace qova::core
