// The desktop channel over a real store and engine, with a window that records what it is
// asked to do.
#include "ui/canal_bureau.h"

#include <gtest/gtest.h>

#include "core/storage.h"
#include "support/temp_home.h"

namespace qova::ui {
namespace {

using core::Rappel;

// Keeps two records: the ids handed over at each display, and the names of the calls in order, so
// a test can check both what was shown and what was done next.
struct FenetreEnregistree : WindowManager {
    struct Affichage {
        std::vector<std::string> sonnent, a_venir, notes;
    };
    std::vector<Affichage> affichages;
    std::vector<std::string> appels;

    // Reduces reminders to their ids in the same order, so an expected list can be written without
    // the other fields.
    static std::vector<std::string> ids(const std::vector<Rappel>& rappels) {
        std::vector<std::string> out;
        for (const Rappel& r : rappels) out.push_back(r.id);
        return out;
    }
    void afficher(const std::vector<Rappel>& sonnent, const std::vector<Rappel>& a_venir,
                  const std::vector<Rappel>& notes) override {
        affichages.push_back({ids(sonnent), ids(a_venir), ids(notes)});
        appels.push_back("afficher");
    }
    void raise_for_alert() override { appels.push_back("raise_for_alert"); }
    void show() override { appels.push_back("show"); }
    void hide() override { appels.push_back("hide"); }
    void restore_position() override { appels.push_back("restore_position"); }
    void save_position() override { appels.push_back("save_position"); }
    void startup() override { appels.push_back("startup"); }

    // The window operation that followed the last `afficher`.
    std::string dernier_geste() {
        EXPECT_GE(appels.size(), 2u);
        // The display must come immediately before the last call, so a refresh that made two
        // window operations after it, or none, fails here.
        EXPECT_EQ(appels[appels.size() - 2], "afficher");
        return appels.back();
    }
};

class CanalBureauTest : public ::testing::Test {
  protected:
    // Members are built in declaration order: the store's path comes from home_, and the engine
    // takes the store, so these three lines can't be swapped.
    test::TempHome home_;
    core::Storage storage_{home_.data() / "pinlet.sqlite3"};
    core::MoteurRappels moteur_{storage_};
    core::EtatPinlet etat_;
    FenetreEnregistree fenetre_;
    core::SuiviSonnerie suivi_;

    // A refresh as the controller makes it: the list compared with the one before.
    void rafraichir(CanalBureau& canal, const core::Instantane& vue) {
        canal.notifier(vue, suivi_.comparer(vue.sonnent));
    }
};

TEST_F(CanalBureauTest, HandsTheThreeListsToTheWindowThenWakesShowsOrHides) {
    CanalBureau canal(fenetre_, etat_);
    EXPECT_EQ(canal.nom(), "desktop");
    // One reminder per list: no due time puts it in the notes, two hours ahead in the upcoming
    // ones, one minute ago in the ringing ones.
    const Rappel note = moteur_.creer("acheter du pain");
    const Rappel plus_tard =
        moteur_.creer("appeler Jean", "", core::maintenant_utc() + std::chrono::hours(2));
    const Rappel sonne =
        moteur_.creer("arroser", "", core::maintenant_utc() - std::chrono::minutes(1));

    rafraichir(canal, moteur_.instantane());
    ASSERT_EQ(fenetre_.affichages.size(), 1u);
    EXPECT_EQ(fenetre_.affichages[0].sonnent, std::vector<std::string>{sonne.id});
    EXPECT_EQ(fenetre_.affichages[0].a_venir, std::vector<std::string>{plus_tard.id});
    EXPECT_EQ(fenetre_.affichages[0].notes, std::vector<std::string>{note.id});
    EXPECT_EQ(fenetre_.dernier_geste(), "raise_for_alert");

    // The same reminder still rings but was in the previous list, so the window is shown without
    // being raised again.
    rafraichir(canal, moteur_.instantane());
    EXPECT_EQ(fenetre_.dernier_geste(), "show");

    etat_.masquer();
    rafraichir(canal, moteur_.instantane());
    EXPECT_EQ(fenetre_.dernier_geste(), "hide");
    // Nothing rings in this empty snapshot: the window stays hidden, and the tracker's previous
    // list becomes empty, which makes the reminder count as new in the next refresh.
    rafraichir(canal, core::Instantane{});
    EXPECT_EQ(fenetre_.dernier_geste(), "hide");

    // Snoozed and ringing again: new to the state machine, so it wakes the hidden window.
    rafraichir(canal, moteur_.instantane());
    EXPECT_EQ(fenetre_.dernier_geste(), "raise_for_alert");
    // The alert also replaces the hidden state set by masquer() in the state object shared with
    // the channel.
    EXPECT_EQ(etat_.etat(), core::EtatPinlet::Affichage::alerte);
}

TEST_F(CanalBureauTest, AThirdRingingReminderWakesAHiddenWindow) {
    CanalBureau canal(fenetre_, etat_);
    // All three reminders get this same past due time, so what sets the third apart is its absence
    // from the previous list.
    const auto passe = core::maintenant_utc() - std::chrono::minutes(5);
    moteur_.creer("un", "", passe);
    moteur_.creer("deux", "", passe);
    rafraichir(canal, moteur_.instantane());
    etat_.masquer();
    // The first refresh made both reminders known, so their ringing on does not undo the hiding.
    rafraichir(canal, moteur_.instantane());
    EXPECT_EQ(fenetre_.dernier_geste(), "hide");

    moteur_.creer("trois", "", passe);
    rafraichir(canal, moteur_.instantane());
    EXPECT_EQ(fenetre_.dernier_geste(), "raise_for_alert");
    // The window receives the full ringing list, not just the newcomer that woke it.
    EXPECT_EQ(fenetre_.affichages.back().sonnent.size(), 3u);
}

}  // namespace
}  // namespace qova::ui
