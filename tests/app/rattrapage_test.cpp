/*
 * Checks how time spent asleep is noticed and which reminders it made late. Rattrapage compares
 * the wall clock with the monotonic one from tick to tick and returns the moment an absence began;
 * en_retard takes that moment and the present to pick the late reminders.
 */
#include "app/rattrapage.h"

#include <gtest/gtest.h>

namespace qova::app {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

const core::Instant MIDI = *core::depuis_iso("2026-09-08T10:00:00Z");
const steady_clock::time_point DEBUT{};

TEST(Rattrapage, TheFirstTickAndAWallClockJumpBeyondTwoMinutesAreAbsences) {
    struct Cas {
        const char* nom;
        // Time since the first tick on each clock. Their difference decides: 91 s against 1 s is a
        // jump of 90 s, under the two minutes.
        seconds mur, monotone;
        bool absence;
    };
    const Cas cas[] = {
        {"an ordinary tick", 1s, 1s, false},
        {"a slow tick: both clocks moved", 10min, 10min, false},
        {"a jump of 90 s", 91s, 1s, false},
        {"a sleep of three hours", 3h + 1s, 1s, true},
        {"a clock set back", -1h, 1s, false},
    };
    for (const Cas& c : cas) {
        Rattrapage r;
        EXPECT_EQ(r.absence(MIDI, DEBUT), core::Instant::min()) << c.nom;
        const auto absence = r.absence(MIDI + c.mur, DEBUT + c.monotone);
        EXPECT_EQ(absence.has_value(), c.absence) << c.nom;
        if (c.absence) {
            // The absence begins at the last tick before the jump.
            EXPECT_EQ(*absence, MIDI) << c.nom;
        }
        // The next ordinary tick measures from the jumped one.
        EXPECT_FALSE(r.absence(MIDI + c.mur + 1s, DEBUT + c.monotone + 1s)) << c.nom;
    }
}

core::Rappel sonnant(const std::string& id, std::optional<core::Instant> echeance) {
    core::ChampsRappel champs;
    champs.body = id;
    champs.id = id;
    champs.status = core::Statut::active;
    if (echeance) champs.due_at = core::a_la_seconde(*echeance);
    return core::Rappel(champs);
}

TEST(Rattrapage, LateAreThoseDueDuringTheAbsenceAndAMinuteOrMoreAgo) {
    const core::Instant maintenant = MIDI + 3h;
    const std::vector<core::Rappel> visibles{
        sonnant("avant", MIDI - 1min),           // was ringing before the sleep
        sonnant("pendant", MIDI + 30min),        // 2 h 30 late
        sonnant("limite", maintenant - 1min),    // exactly one minute late
        sonnant("a_l_heure", maintenant - 59s),  // rings on time
        sonnant("sans_echeance", std::nullopt)};
    // "pendant" was due 30 minutes into the three hours, hence 150 minutes; "avant" is later still
    // but was due before the absence, and joins the list only when that has no beginning.
    EXPECT_EQ(en_retard(visibles, MIDI, maintenant),
              (std::map<std::string, seconds>{{"limite", 60s}, {"pendant", 150min}}));
    // At start, everything due a minute or more ago is late.
    EXPECT_EQ(en_retard(visibles, core::Instant::min(), maintenant).size(), 3u);
}

}  // namespace
}  // namespace qova::app
