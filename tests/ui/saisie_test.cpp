// The input box under a real Tk: its bindings, the placeholder, editing mode, dictated text,
// re-labelling after a language change.
#include "fenetre_fixture.h"
#include "ui/couleurs.h"

using namespace qova;
using namespace qova::test;

namespace {

// Drives the input box of the note window with generated key events and reads back its text, its
// colour and the calls the window makes. The placeholder is real text inside the box, told apart
// by its colour, so much of what is checked is when it gives way to typed text and when it
// returns. Setup gives the box the focus, which removes the placeholder; tests that need it move
// the focus away first. Submissions and edits end up as strings in the fixture's list of calls,
// compared whole.
class SaisieTest : public FenetreTest {
  protected:
    void SetUp() override {
        FenetreTest::SetUp();
        // Key events generated by Tk go to the widget that has the focus, so it is forced onto the
        // box even if the display gives the application none.
        tk.eval({"focus", "-force", fenetre->saisie().chemin()});
        tk.traiter_evenements();
    }

    // A key event on the box, as the keyboard sends it to the focused widget.
    void touche(const std::string& sequence) {
        tk.eval({"event", "generate", fenetre->saisie().chemin(), sequence});
        tk.traiter_evenements();
    }
    // A Tk text widget ends with a newline of its own; end-1c leaves it out, so an empty box reads
    // as "".
    std::string texte() { return fenetre->saisie().appel({"get", "1.0", "end-1c"}); }
    std::string couleur() { return fenetre->saisie().option("-fg"); }
    // Text and colour must both match: the same words typed by the user would be in the ink
    // colour.
    bool placeholder() {
        return texte() == i18n::t("voro.placeholder") && couleur() == ui::COULEUR_PLACEHOLDER;
    }
    // Inserts at the cursor without going through the key bindings, so a placeholder still in the
    // box would not be removed. Use touche for the first character in that case.
    void ecrire(const std::string& t) { fenetre->saisie().appel({"insert", "insert", t}); }
    // 08:05 UTC reads as 9h05 in the edit text, local time being one hour ahead in January.
    core::Rappel a_9h05() {
        return rappel("a", "Appeler Jean", core::Statut::scheduled,
                      core::depuis_iso("2030-01-01T08:05:00Z"));
    }
};

TEST_F(SaisieTest, TheBindingTable) {
    EXPECT_EQ(texte(), "") << "focus gained removes the placeholder";
    ecrire("  ligne 1");
    // Shift+Return adds a line break where the keypad's Enter submits. The outer blanks are
    // trimmed, "  ligne 1\nligne 2 \n" giving "ligne 1\nligne 2"; the inner break stays.
    touche("<Shift-Return>");
    ecrire("ligne 2 \n");
    touche("<KP_Enter>");
    ASSERT_EQ(appels, (std::vector<std::string>{"saisie ligne 1\nligne 2"}));
    EXPECT_TRUE(placeholder()) << "submission shows the placeholder again";

    touche("<Key-x>");  // the first character replaces the placeholder
    EXPECT_EQ(texte(), "x");
    EXPECT_EQ(couleur(), ui::ENCRE);
    ecrire("yz");
    touche("<Control-a>");
    EXPECT_EQ(fenetre->saisie().appel({"tag", "ranges", "sel"}), "1.0 1.3");
    EXPECT_EQ(fenetre->saisie().appel({"index", "insert"}), "1.0");
    EXPECT_EQ(texte(), "xyz") << "Ctrl+A inserts nothing";

    touche("<Escape>");
    EXPECT_TRUE(placeholder());
    touche("<Key-BackSpace>");  // removes the placeholder whole, not its last character
    EXPECT_EQ(texte(), "");
    touche("<Escape>");
    touche("<Key-Shift_L>");  // no character: the placeholder stays
    EXPECT_TRUE(placeholder());
    // The count is still 1, from the keypad submission above.
    touche("<Return>");
    EXPECT_EQ(appels.size(), 1u) << "the placeholder is never sent";

    // The key first replaces the placeholder; the text inserted next leaves the box holding blanks
    // alone, which counts as empty when the focus goes.
    touche("<Key-space>");
    ecrire(" \n");
    tk.eval({"focus", "-force", fenetre->toile().chemin()});
    EXPECT_TRUE(attendre_tk(tk, [&] { return placeholder(); })) << "focus lost on a blank box";
}

TEST_F(SaisieTest, AClickGivesRealKeyboardFocus) {
    // Undoes the focus given by the setup, so the click has to gain it and clear the placeholder.
    tk.eval({"focus", "-force", fenetre->fenetre().chemin()});
    tk.traiter_evenements();
    ASSERT_TRUE(placeholder());
    const auto& box = fenetre->saisie();
    souris({"mousemove", std::to_string(box.winfo("rootx") + 30),
            std::to_string(box.winfo("rooty") + 5), "click", "1"});
    // Typing before the focus binding ran would lose the keys.
    ASSERT_TRUE(attendre_tk(tk, [&] { return tk.eval({"focus"}) == box.chemin(); }))
        << "focus: " << tk.eval({"focus"});
    EXPECT_EQ(texte(), "");
    souris({"type", "--delay", "20", "ok"});
    EXPECT_TRUE(attendre_tk(tk, [&] { return texte() == "ok"; })) << texte();
}

TEST_F(SaisieTest, EditingIsLeftByEscapeOrTheCancelButtonUntouched) {
    const auto valider = i18n::t("voro.valider"), enregistrer = i18n::t("modif.enregistrer");
    fenetre->afficher({}, {a_9h05()}, {rappel("n", "Pain")});
    // Pass 0 leaves by Escape, pass 1 by the cancel button; both must restore the submit label,
    // hide the editing notice and show the placeholder.
    for (int voie = 0; voie < 2; ++voie) {
        fenetre->demarrer_modification(a_9h05());
        tk.traiter_evenements();
        EXPECT_EQ(texte(), "Appeler Jean le 1 janvier 2030 à 9h05");
        EXPECT_EQ(label(enregistrer).winfo("ismapped"), 1);
        EXPECT_EQ(label(i18n::t("modif.en_cours")).winfo("ismapped"), 1);
        if (voie == 0)
            touche("<Escape>");
        else
            cliquer(label(i18n::t("modif.annuler")));
        EXPECT_FALSE(fenetre->en_modification());
        EXPECT_EQ(label(valider).winfo("ismapped"), 1);
        EXPECT_EQ(label(i18n::t("modif.en_cours")).winfo("ismapped"), 0);
        EXPECT_TRUE(placeholder());
    }
    // A second edit replaces the first; a memo gives its body alone.
    fenetre->demarrer_modification(a_9h05());
    fenetre->demarrer_modification(rappel("n", "Pain"));
    EXPECT_EQ(texte(), "Pain");
    // The insertion lands after "Pain", which also shows that starting an edit puts the cursor at
    // the end. The submission then goes out as a change to the reminder "n", not as a new entry.
    ecrire(" complet");
    touche("<Return>");
    EXPECT_EQ(appels, (std::vector<std::string>{"modifier n Pain complet"}));
}

TEST_F(SaisieTest, DictatedTextIsAppendedAfterOneSpace) {
    tk.eval({"focus", "-force", fenetre->fenetre().chemin()});
    tk.traiter_evenements();
    ASSERT_TRUE(placeholder());
    // The first dictation replaces the placeholder and gets no leading space. The second is joined
    // by one space and loses its trailing one: "appeler Jean" and "demain " give "appeler Jean
    // demain".
    fenetre->inserer_texte("appeler Jean");
    EXPECT_EQ(texte(), "appeler Jean");
    EXPECT_EQ(couleur(), ui::ENCRE);
    fenetre->inserer_texte("demain ");
    EXPECT_EQ(texte(), "appeler Jean demain");
    EXPECT_TRUE(appels.empty()) << "dictated text is not submitted";
}

TEST_F(SaisieTest, ALanguageChangeRelabelsAndKeepsTypedText) {
    ecrire("mon texte");
    i18n::definir_langue("en");
    // The table is loaded apart from the current language, so the labels are compared with the
    // strings of the language itself.
    const auto en = i18n::charger("en");
    EXPECT_EQ(texte(), "mon texte");
    EXPECT_TRUE(label(en.at("voro.question")).existe());
    EXPECT_TRUE(label(en.at("voro.valider")).existe());
    touche("<Escape>");
    EXPECT_EQ(texte(), en.at("voro.placeholder"));

    fenetre->demarrer_modification(a_9h05());
    // The sentence was composed in English; switching to Spanish must not rewrite text under edit,
    // only the labels around it.
    const auto edite = texte();
    i18n::definir_langue("es");
    const auto es = i18n::charger("es");
    EXPECT_EQ(texte(), edite);
    EXPECT_TRUE(label(es.at("modif.enregistrer")).existe());
    EXPECT_TRUE(label(es.at("modif.en_cours")).existe());
    touche("<Escape>");
    EXPECT_EQ(texte(), es.at("voro.placeholder"));
    // The language is shared by the whole process, so French is put back for the tests that
    // follow.
    i18n::definir_langue("fr");
}

}  // namespace
