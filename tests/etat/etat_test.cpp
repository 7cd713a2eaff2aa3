/*
 * Checks how the display state moves between normal, alerte and masque, which reminder is current,
 * and when a refreshed list wakes the window. Lists built by liste() or sonne() go through Etat,
 * which asks SuiviSonnerie whether something new arrived and passes the answer to EtatPinlet with
 * the list. The tracker remembers the previous list, so the order of the calls in a test decides
 * their results, and each scenario starts from a fresh Etat.
 */
#include "core/etat.h"

#include <gtest/gtest.h>

#include "core/suivi_sonnerie.h"

namespace qova::core {
namespace {

// An active reminder; without a version it has no remote version, as a purely local one.
Rappel sonne(const std::string& id, std::optional<std::int64_t> version = std::nullopt) {
    return Rappel(ChampsRappel{
        .body = "à faire", .status = Statut::active, .remote_version = version, .id = id});
}

// The display state as the controller drives it: each list compared with the one before.
struct Etat : EtatPinlet {
    SuiviSonnerie suivi;
    // Hides the two-argument rappels() of the base, hence the qualified call. comparer() also
    // records the list as the new point of comparison, so it must run exactly once per refresh.
    // The result tells whether the window should wake.
    bool rappels(const std::vector<Rappel>& visibles) {
        return EtatPinlet::rappels(visibles, suivi.comparer(visibles).nouveau());
    }
};

std::vector<Rappel> liste(std::initializer_list<const char*> ids) {
    std::vector<Rappel> rappels;
    for (const char* id : ids) rappels.push_back(sonne(id));
    return rappels;
}

TEST(EtatPinlet, StartsNormalAndVisibleWithNothingCurrent) {
    Etat etat;
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::normal);
    EXPECT_TRUE(etat.visible());
    EXPECT_EQ(etat.courant_id(), std::nullopt);
    EXPECT_EQ(etat.total(), 0);
}

TEST(EtatPinlet, OnlyNewKeysWakeTheWindow) {
    Etat etat;
    EXPECT_TRUE(etat.rappels(liste({"a", "b"})));
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::alerte);
    // Nothing new arrives, yet the state stays alerte because reminders still ring.
    EXPECT_FALSE(etat.rappels(liste({"a", "b"})));
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::alerte);
    // A subset brings nothing new; a third reminder does.
    EXPECT_FALSE(etat.rappels(liste({"b"})));
    EXPECT_TRUE(etat.rappels(liste({"b", "c"})));
}

TEST(EtatPinlet, HiddenStaysHiddenUntilANewKeyRings) {
    Etat etat;
    etat.rappels(liste({"a", "b"}));
    etat.masquer();
    EXPECT_FALSE(etat.visible());
    EXPECT_FALSE(etat.rappels(liste({"a", "b"})));
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::masque);
    EXPECT_FALSE(etat.rappels({}));
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::masque);
    // The list before was empty, so a, b and c all count as arrivals here.
    EXPECT_TRUE(etat.rappels(liste({"a", "b", "c"})));
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::alerte);
    EXPECT_TRUE(etat.visible());
}

TEST(EtatPinlet, ChangedRemoteVersionCountsAsNewArrival) {
    Etat etat;
    etat.rappels({sonne("qova_core:7", 3), sonne("loc_1")});
    etat.masquer();
    EXPECT_FALSE(etat.rappels({sonne("qova_core:7", 3), sonne("loc_1")}));
    // Same id, but version 3 became 4: the version is part of what makes an arrival.
    EXPECT_TRUE(etat.rappels({sonne("qova_core:7", 4), sonne("loc_1")}));
    // A version that appears where there was none is a new key as well.
    etat.masquer();
    EXPECT_TRUE(etat.rappels({sonne("qova_core:7", 4), sonne("loc_1", 1)}));
}

TEST(EtatPinlet, AReminderThatLeftAndRingsAgainWakesAgain) {
    Etat etat;
    etat.rappels(liste({"a"}));
    etat.masquer();
    EXPECT_FALSE(etat.rappels({}));  // snoozed
    // The empty list in between made the tracker forget a, so it arrives anew.
    EXPECT_TRUE(etat.rappels(liste({"a"})));
}

TEST(EtatPinlet, EmptyListEndsAnAlertButNotAHide) {
    Etat etat;
    etat.rappels(liste({"a"}));
    EXPECT_FALSE(etat.rappels({}));
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::normal);
    EXPECT_FALSE(etat.rappels({}));
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::normal);
}

TEST(EtatPinlet, CurrentReminderFollowsItsIdOrFallsBackToTheFirst) {
    struct Cas {
        std::vector<Rappel> suite;
        int index;
        std::optional<std::string> courant;
    };
    // Each list replaces a, b, c while b is current; index is where the current reminder must then
    // be.
    const Cas cas[] = {
        {liste({"b", "c"}), 0, "b"},       // b stays current at its new place
        {liste({"c", "a", "b"}), 2, "b"},  // reordered
        {liste({"a", "c"}), 0, "a"},       // b gone: back to the first
        {{}, 0, std::nullopt},
    };
    for (const Cas& c : cas) {
        Etat etat;
        etat.rappels(liste({"a", "b", "c"}));
        // Moves from index 0 (a) to index 1 (b).
        etat.suivant();
        ASSERT_EQ(etat.courant_id(), "b");
        etat.rappels(c.suite);
        EXPECT_EQ(etat.index(), c.index);
        EXPECT_EQ(etat.courant_id(), c.courant);
    }
}

TEST(EtatPinlet, NavigationWrapsBothWaysAndIgnoresAnEmptyList) {
    Etat etat;
    // With no reminders both directions return 0.
    EXPECT_EQ(etat.suivant(), 0);
    EXPECT_EQ(etat.precedent(), 0);
    etat.rappels(liste({"a", "b", "c"}));
    // Going back from 0 in a list of three lands on 2 (c); the next step forward wraps to 0.
    EXPECT_EQ(etat.precedent(), 2);
    EXPECT_EQ(etat.courant_id(), "c");
    EXPECT_EQ(etat.suivant(), 0);
    EXPECT_EQ(etat.suivant(), 1);
    EXPECT_EQ(etat.total(), 3);
}

TEST(EtatPinlet, ShowingAgainDependsOnWhatLastRang) {
    Etat etat;
    etat.masquer();
    etat.montrer();
    // Nothing has rung yet, so montrer() returns to normal; further down, with a ringing, it
    // returns to alerte.
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::normal);
    etat.rappels(liste({"a"}));
    etat.masquer();
    etat.montrer();
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::alerte);
    // Shown again, the same list keeps it up without a new wake.
    EXPECT_FALSE(etat.rappels(liste({"a"})));
    EXPECT_EQ(etat.etat(), EtatPinlet::Affichage::alerte);
}

}  // namespace
}  // namespace qova::core
