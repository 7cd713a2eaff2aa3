// The status line: on its own line above the bar's buttons, two lines at most, one paragraph.
#include "fenetre_fixture.h"

namespace qova::test {
namespace {

// Sends messages to the window's status line and measures the label Tk lays out: its text, its
// place above the buttons, its height in lines and its removal once the time is up. Layout happens
// in the event loop, so the tests let it run briefly before measuring.
class Statut : public FenetreTest {
  protected:
    int lignes() {
        tk.traiter_evenements();
        // Integer division drops the label's padding, provided it is under one line's height.
        const int interligne =
            std::stoi(tk.eval({"font", "metrics", fenetre->meta().option("-font"), "-linespace"}));
        return fenetre->meta().winfo("reqheight") / interligne;
    }
};

TEST_F(Statut, AShortConfirmationIsShownWholeAboveTheButtons) {
    const std::string message = "Rappel le 19 décembre à 09:00 : 🎂 anniversaire de Lucie";
    fenetre->confirmer(message, 5000);
    tk.attendre(50ms);
    EXPECT_EQ(fenetre->meta().option("-text"), message);
    EXPECT_EQ(fenetre->meta().winfo("ismapped"), 1);
    const int bas_meta = fenetre->meta().winfo("rooty") + fenetre->meta().winfo("height");
    const ui::tk::Widget micro = label("🎤");
    EXPECT_LE(bas_meta, micro.winfo("rooty")) << "the text must not run behind the buttons";
}

TEST_F(Statut, ALongMultiLineMessageIsOneParagraphCutAtTwoLines) {
    std::string corps;
    // Each newline or tab becomes one space, hence the two spaces in "ligne 0  suite".
    for (int i = 0; i < 30; ++i) corps += "ligne " + std::to_string(i) + "\n\tsuite ";
    fenetre->confirmer("Note ajoutée : " + corps, 5000);
    tk.attendre(50ms);
    const std::string affiche = fenetre->meta().option("-text");
    EXPECT_EQ(affiche.find('\n'), std::string::npos);
    EXPECT_EQ(affiche.find('\t'), std::string::npos);
    EXPECT_TRUE(affiche.starts_with("Note ajoutée : ligne 0  suite ligne 1")) << affiche;
    EXPECT_TRUE(affiche.ends_with("…")) << affiche;
    EXPECT_EQ(lignes(), 2) << affiche;
}

TEST_F(Statut, TheLineTakesNoRoomOnceCleared) {
    fenetre->confirmer("OK", 100);
    tk.attendre(50ms);
    EXPECT_EQ(fenetre->meta().winfo("ismapped"), 1);
    // Polls for at most 100 × 20 ms = 2 s, ending as soon as the line is unmapped.
    for (int i = 0; i < 100 && fenetre->meta().winfo("ismapped") == 1; ++i) tk.attendre(20ms);
    EXPECT_EQ(fenetre->meta().winfo("ismapped"), 0);
    EXPECT_EQ(fenetre->meta().option("-text"), "");
}

}  // namespace
}  // namespace qova::test
