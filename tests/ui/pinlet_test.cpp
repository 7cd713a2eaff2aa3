// The note window's list, under a real Tk: widget tree, change test, card buttons, two-click
// deletion, snooze menu, time dialog, flash and beat, scrolling, fonts.
#include <filesystem>
#include <map>

#include <gmock/gmock.h>

#include "core/heure_locale.h"
#include "fenetre_fixture.h"
#include "i18n/quand.h"
#include "support/horodatage.h"
#include "ui/barre_defilement.h"
#include "ui/couleurs.h"
#include "ui/polices.h"

using namespace qova;
using namespace qova::test;
using ui::tk::Widget;

namespace {

// A negative duration gives an instant already past, as the ringing reminders below need. Each
// call reads the clock again, so two calls with the same argument give different instants.
core::Instant dans(std::chrono::seconds s) {
    return core::maintenant_utc() + s;
}

}  // namespace

TEST_F(FenetreTest, ThreeSectionsInOrderWithTheirColours) {
    // Each instant read once: read twice, the clock may cross a minute in between.
    const auto echeance = dans(2h), urgent = dans(-60s), normal = dans(-30s);
    // The three lists are, in order, the ringing reminders, the upcoming ones and the plain notes,
    // and the sections are shown in that same order.
    fenetre->afficher({rappel("u", "Urgent", core::Statut::active, urgent, core::Niveau::urgent),
                       rappel("n", "Normal", core::Statut::active, normal)},
                      {rappel("b", "Réunion", core::Statut::scheduled, echeance)},
                      {rappel("c", "Pain", core::Statut::scheduled)});
    auto prevu = "Prévu " + i18n::quand_lisible(urgent);
    // The tree is flattened with each parent before its children. A ringing card is a Frame
    // holding its text, its planned time and an inner Frame of buttons. An upcoming or plain line
    // is a Frame within a Frame, with its buttons created before its texts.
    std::vector<std::string> attendu = {"Label|Maintenant",
                                        "Frame",
                                        "Label|Urgent",
                                        "Label|" + prevu,
                                        "Frame",
                                        "Label|Terminé",
                                        "Label|Reporter",
                                        "Label|🗑",
                                        "Label|✎",
                                        "Frame",
                                        "Label|Normal",
                                        "Label|Prévu " + i18n::quand_lisible(normal),
                                        "Frame",
                                        "Label|Terminé",
                                        "Label|Reporter",
                                        "Label|🗑",
                                        "Label|✎",
                                        "Label|À venir",
                                        "Frame",
                                        "Frame",
                                        "Label|🗑",
                                        "Label|✎",
                                        "Label|🕒 " + i18n::quand_lisible(echeance),
                                        "Label|Réunion",
                                        "Label|Notes",
                                        "Frame",
                                        "Frame",
                                        "Label|🗑",
                                        "Label|✎",
                                        "Label|• Pain"};
    EXPECT_EQ(arbre(fenetre->liste()), attendu);

    // Only direct children are listed here: index 0 is the first heading, 1 and 2 are the two
    // cards, and 3 is the "À venir" heading, because what a card holds sits inside it.
    auto enfants = fenetre->liste().enfants();
    EXPECT_EQ(enfants[0].option("-fg"), ui::ROUGE);
    EXPECT_EQ(enfants[1].option("-highlightbackground"), ui::ROUGE) << "urgent card";
    EXPECT_EQ(enfants[2].option("-highlightbackground"), ui::LIGNE) << "normal card";
    EXPECT_EQ(enfants[1].option("-bg"), ui::CARTE);
    EXPECT_EQ(enfants[3].option("-fg"), ui::ENCRE_DOUCE);
    EXPECT_EQ(label("Terminé").option("-fg"), ui::VERT);
    // A ringing reminder is written in the main font, while an upcoming one uses the smaller title
    // font.
    EXPECT_EQ(label("Urgent").option("-font"), fenetre->polices().police);
    EXPECT_EQ(label("Réunion").option("-font"), fenetre->polices().titre);
    // The rule under a line is the block's one pixel line below its row.
    tk.traiter_evenements();
    // The last child is the block of the "Pain" line and its first child is the row. The block is
    // one pixel taller than the row, so its own background shows there as the rule. Sizes are
    // right only once pending events have been served.
    const auto bloc = enfants.back(), rangee = bloc.enfants().front();
    EXPECT_EQ(bloc.option("-bg"), ui::LIGNE) << "separator under the last line";
    EXPECT_EQ(bloc.winfo("height") - rangee.winfo("height"), 1);
    EXPECT_EQ(rangee.option("-bg"), ui::PAPIER);
}

TEST_F(FenetreTest, OnlyNotesOrNothing) {
    fenetre->afficher({}, {}, {rappel("c", "Pain"), rappel("d", "Lait")});
    auto textes = arbre(fenetre->liste());
    // "Notes" comes first in the tree, so the two empty sections leave no heading behind.
    EXPECT_EQ(textes.front(), "Label|Notes");
    EXPECT_EQ(std::count(textes.begin(), textes.end(), "Label|• Pain"), 1);
    for (const auto& t : textes) EXPECT_EQ(t.find("🕒"), std::string::npos) << t;

    // The list held two notes just before, so comparing the whole tree with a single label also
    // checks that the old lines and their heading are gone.
    fenetre->afficher({}, {}, {});
    EXPECT_EQ(arbre(fenetre->liste()),
              std::vector<std::string>{
                  "Label|Rien de prévu. Écrivez ce que QOVA Zozo doit vous rappeler."});
}

TEST_F(FenetreTest, BodiesAreShownLiterally) {
    // This file would appear only if a body were run as a Tcl script, so its absence at the end is
    // the proof that none was.
    auto temoin = home.root() / "x";
    // Each body holds something Tcl treats specially: a command in brackets, an unclosed brace, a
    // variable followed by a final backslash. The last one holds emoji beyond the 16-bit range.
    std::vector<std::string> corps = {"[exec touch " + temoin.string() + "]", "{", "$HOME \\",
                                      "🎉 fête 🎂 ✎"};
    std::vector<core::Rappel> notes;
    for (std::size_t i = 0; i < corps.size(); ++i)
        notes.push_back(rappel(std::to_string(i), corps[i]));
    // The command body is also shown as a ringing card, which is built differently from a line of
    // the list.
    fenetre->afficher({rappel("s", corps[0], core::Statut::active, dans(-1s))}, {}, notes);
    tk.traiter_evenements();
    for (const auto& c : corps) label("• " + c);
    label(corps[0]);
    EXPECT_FALSE(std::filesystem::exists(temoin));
}

TEST_F(FenetreTest, TheListIsRebuiltOnlyWhenItsContentChanged) {
    // Each call builds a new vector with equal content, so the unchanged case can pass only if the
    // lists are compared by value and not by address.
    auto base = [] {
        return std::vector<core::Rappel>{
            rappel("a", "Un", core::Statut::scheduled, core::depuis_iso("2030-01-01T10:00:00Z"))};
    };
    fenetre->afficher({}, base(), {});
    // A widget keeps its path for life, so the same paths mean that the same widgets are still
    // there.
    auto chemins = [&] {
        std::vector<std::string> c;
        for (const auto& w : fenetre->liste().enfants()) c.push_back(w.chemin());
        return c;
    };
    auto avant = chemins();
    fenetre->afficher({}, base(), {});
    EXPECT_EQ(chemins(), avant) << "same lists: nothing rebuilt";

    struct Cas {
        const char* quoi;
        std::function<void(core::Rappel&)> changer;
    };
    // Each case changes one field of the same reminder, so a field left out of the change test
    // would show up under its own name.
    const Cas cas[] = {
        {"body", [](core::Rappel& r) { r.body = "Deux"; }},
        {"due time", [](core::Rappel& r) { r.due_at = test::h("2030-01-01T11:00:00Z"); }},
        {"status", [](core::Rappel& r) { r.status = core::Statut::snoozed; }},
        {"severity", [](core::Rappel& r) { r.severity = core::Niveau::urgent; }},
    };
    for (const auto& c : cas) {
        // Going back to the base list before each case keeps the changes from piling up: the
        // difference seen afterwards comes from this case's field alone.
        fenetre->afficher({}, base(), {});
        avant = chemins();
        auto liste = base();
        c.changer(liste[0]);
        fenetre->afficher({}, liste, {});
        EXPECT_NE(chemins(), avant) << c.quoi;
    }
    fenetre->afficher({}, base(), {});
    avant = chemins();
    // The reminder itself is unchanged and only moves from the upcoming list to the notes, so the
    // comparison must also take account of which list it is in.
    fenetre->afficher({}, {}, base());
    EXPECT_NE(chemins(), avant) << "moved to another list";
}

// A change touches only the lines it concerns: the others keep their widgets, and the order
// shown is the order given after any insertion, removal or move.
TEST_F(FenetreTest, AChangeKeepsTheOtherLinesAndTheOrder) {
    auto notes = [](std::vector<std::string> ids) {
        std::vector<core::Rappel> liste;
        for (const auto& id : ids) liste.push_back(rappel(id, "note " + id));
        return liste;
    };
    // Body label text -> path of the line's frame, in the order shown.
    auto lignes = [&] {
        std::vector<std::pair<std::string, std::string>> vu;
        tk.traiter_evenements();
        // "pack slaves" lists the lines in the order they are laid out. The order of the children
        // would not do, since a line that is kept and moved does not become a newer child.
        for (const auto& chemin :
             ui::tk::elements(tk, tk.eval({"pack", "slaves", fenetre->liste().chemin()}))) {
            // Only body texts start with a bullet, so the section heading and the button labels
            // are left out of the result.
            for (const auto& l : labels(ui::tk::Widget(tk, chemin)))
                if (l.option("-text").starts_with("• ")) vu.emplace_back(l.option("-text"), chemin);
        }
        return vu;
    };
    struct Cas {
        const char* quoi;
        std::vector<std::string> apres;
        std::vector<std::string> gardes;  // lines whose widgets must be kept
    };
    // "x" is missing from the kept lines because it is new. In the other cases each line that
    // remains must keep its widgets, even one that moved: swapping b and c still keeps all four
    // paths.
    const Cas cas[] = {
        {"inserted in the middle", {"a", "b", "x", "c", "d"}, {"a", "b", "c", "d"}},
        {"first removed", {"b", "c", "d"}, {"b", "c", "d"}},
        {"last moved first", {"d", "a", "b", "c"}, {"a", "b", "c", "d"}},
        {"two swapped", {"a", "c", "b", "d"}, {"a", "b", "c", "d"}},
        {"all gone but one", {"c"}, {"c"}},
    };
    for (const auto& c : cas) {
        fenetre->afficher({}, {}, notes({"a", "b", "c", "d"}));
        std::map<std::string, std::string> avant;
        // The paths are recorded by body text rather than by position, so a line that moves can
        // still be matched with its earlier widgets.
        for (const auto& [texte, chemin] : lignes()) avant[texte] = chemin;
        fenetre->afficher({}, {}, notes(c.apres));
        const auto vu = lignes();
        // This must stop the test on a mismatch, because the loop below uses the same index in
        // both lists.
        ASSERT_EQ(vu.size(), c.apres.size()) << c.quoi;
        for (std::size_t i = 0; i < vu.size(); ++i)
            EXPECT_EQ(vu[i].first, "• note " + c.apres[i]) << c.quoi << " at " << i;
        for (const auto& id : c.gardes)
            for (const auto& [texte, chemin] : vu)
                if (texte == "• note " + id) {
                    EXPECT_EQ(chemin, avant["• note " + id]) << c.quoi << ": " << id << " rebuilt";
                }
    }
}

TEST_F(FenetreTest, CardAndBarButtonsCallTheController) {
    fenetre->afficher({rappel("a", "Sonne", core::Statut::active, dans(-5s))}, {}, {});
    cliquer(label("Terminé"));
    cliquer(label("—"));
    cliquer(label("⚙"));
    cliquer(label("🎤"));
    // The calls are compared as one ordered list, so a click that called two things, or none,
    // would fail as well. The button on the card also passes the reminder's id.
    EXPECT_EQ(appels, (std::vector<std::string>{"compris a", "masquer", "parametres", "micro"}));
}

// Under the real pointer a flat button lightens, and leaving gives it back the background it
// sits on, whether paper or a card.
TEST_F(FenetreTest, FlatButtonsLightenUnderThePointerAndComeBackToTheirBackground) {
    fenetre->afficher({rappel("s", "Sonne", core::Statut::active, dans(-5s))}, {},
                      {rappel("a", "A")});
    struct Cas {
        ui::tk::Widget bouton;
        const char* fond;
    };
    // Ringing cards come before the notes, so the first pencil is the card's and the second is the
    // note's. The third button is in the bar, on plain paper.
    const Cas cas[] = {
        {label("✎", 0), ui::CARTE}, {label("✎", 1), ui::PAPIER}, {label("⚙"), ui::PAPIER}};
    for (const auto& [bouton, fond] : cas) {
        // Pending events are served first so that the coordinates read below are those of the
        // finished layout.
        tk.traiter_evenements();
        EXPECT_EQ(bouton.option("-bg"), fond);
        // The pointer goes to the middle of the button: its left edge on the screen plus half its
        // width, and likewise downwards.
        souris({"mousemove", std::to_string(bouton.winfo("rootx") + bouton.winfo("width") / 2),
                std::to_string(bouton.winfo("rooty") + bouton.winfo("height") / 2)});
        EXPECT_TRUE(attendre_tk(tk, [&] { return bouton.option("-bg") == ui::PAPIER_HAUT; }))
            << bouton.chemin();
        // Leaving has to restore the button's own background. A single shared resting colour would
        // be wrong for either the card or the paper.
        souris({"mousemove", "0", "0"});
        EXPECT_TRUE(attendre_tk(tk, [&] { return bouton.option("-bg") == fond; }))
            << bouton.chemin();
    }
}

TEST_F(FenetreTest, EditButtonFillsTheBoxAndSubmissionCallsModify) {
    auto echeance = core::depuis_iso("2030-01-01T08:05:00Z");  // 09:05 in Paris
    fenetre->afficher({}, {rappel("a", "Appeler Jean", core::Statut::scheduled, echeance)}, {});
    cliquer(label("✎"));
    EXPECT_EQ(fenetre->en_modification(), "a");
    // Its day too, here a date more than a year away, with its year.
    EXPECT_EQ(fenetre->saisie().appel({"get", "1.0", "end-1c"}),
              "Appeler Jean le 1 janvier 2030 à 9h05");
    tk.eval({"event", "generate", fenetre->saisie().chemin(), "<Return>"});
    EXPECT_EQ(appels,
              (std::vector<std::string>{"modifier a Appeler Jean le 1 janvier 2030 à 9h05"}));
    // Submitting ends the editing state, so the next text typed is not taken for a change to this
    // reminder.
    EXPECT_FALSE(fenetre->en_modification());
}

TEST_F(FenetreTest, TwoClicksWithinTheDelayDeleteOnce) {
    fenetre->afficher({}, {}, {rappel("a", "A"), rappel("b", "B")});
    cliquer(label("🗑", 0));
    // The first click only arms the deletion: the bin turns into a red question and nothing is
    // called yet.
    EXPECT_EQ(label("Sûr ?").option("-fg"), ui::ROUGE);
    EXPECT_EQ(fenetre->suppression_armee(), "a");
    // Index 0 now means B, because A's button reads "Sûr ?" and no longer matches the bin. Only
    // one reminder can be armed at a time.
    cliquer(label("🗑", 0));  // B's button: A returns to rest, B is armed
    EXPECT_EQ(fenetre->suppression_armee(), "b");
    // Label 0 is the "Notes" heading and label 1 is A's first button, as the buttons of a line are
    // created before its text.
    EXPECT_EQ(labels(fenetre->liste())[1].option("-text"), "🗑") << "A back at rest";
    EXPECT_TRUE(appels.empty());
    cliquer(label("Sûr ?"));
    EXPECT_EQ(appels, (std::vector<std::string>{"supprimer b"}));
    EXPECT_FALSE(fenetre->suppression_armee());
}

TEST_F(FenetreTest, TheArmedDeleteBelongsToTheIdAcrossARepaint) {
    fenetre->afficher({}, {}, {rappel("a", "A")});
    cliquer(label("🗑"));
    // The changed body forces the line to be rebuilt. The armed state must therefore be held by id
    // and not in the button that was clicked.
    fenetre->afficher({}, {}, {rappel("a", "A changé")});
    auto bouton = label("🗑");  // the new button is drawn at rest...
    cliquer(bouton);              // ...but one click deletes
    EXPECT_EQ(appels, (std::vector<std::string>{"supprimer a"}));
}

TEST_F(FenetreTest, AnArmedDeleteDisarmsAfterFourSeconds) {
    // The timers are frozen before the click, so the four-second one stays pending until the test
    // runs it and the test does not have to wait.
    tk.figer_minuteurs();
    fenetre->afficher({}, {}, {rappel("a", "A")});
    cliquer(label("🗑"));
    EXPECT_EQ(fenetre->suppression_armee(), "a");
    // This also checks the delay itself, since it fails unless exactly one timer of 4000 ms is
    // pending.
    ASSERT_TRUE(echoir(tk, 4000));
    EXPECT_FALSE(fenetre->suppression_armee());
    auto bouton = label("🗑");
    // The button is looked up again by its bin, so both its text and its colour must be back at
    // rest, and nothing was deleted.
    EXPECT_EQ(bouton.option("-fg"), ui::ENCRE_DOUCE);
    EXPECT_TRUE(appels.empty());
}

TEST_F(FenetreTest, SnoozeMenuUnderItsButtonWithABorder) {
    fenetre->afficher({rappel("a", "Sonne", core::Statut::active, dans(-5s))}, {}, {});
    const auto bouton = label("Reporter");
    // The real pointer on the button, as for a real click.
    souris({"mousemove", std::to_string(bouton.winfo("rootx") + 5),
            std::to_string(bouton.winfo("rooty") + 5)});
    cliquer(bouton);
    const auto& menu = fenetre->menu_report();
    ASSERT_TRUE(menu.existe());
    std::vector<std::string> entrees;
    // The type is asked first because a separator has no label, and reading one from it would be a
    // Tk error.
    for (int i = 0; i <= 5; ++i)
        entrees.push_back(menu.appel({"type", i}) == "separator"
                              ? "---"
                              : menu.appel({"entrycget", i, "-label"}));
    EXPECT_EQ(entrees,
              (std::vector<std::string>{"Dans 5 minutes", "Dans 10 minutes", "Dans 30 minutes",
                                        "Dans 1 heure", "---", "Choisir une heure…"}));
    // Under its button, which stays readable, and so not under the pointer either, whose
    // release would choose an entry; drawn with a border over the card.
    EXPECT_GE(menu.winfo("rooty"), bouton.winfo("rooty") + bouton.winfo("height"));
    EXPECT_EQ(menu.option("-bd"), "1");
    // Entry 4 is the separator and entry 5 asks for a time, so only the four fixed delays are
    // invoked. They are passed on in seconds: 5 minutes gives 300 and 1 hour gives 3600.
    for (int i : {0, 1, 2, 3}) menu.appel({"invoke", i});
    EXPECT_EQ(appels, (std::vector<std::string>{"reporter a 300", "reporter a 600",
                                                "reporter a 1800", "reporter a 3600"}));
    // Invoking entries by command does not take the menu down, so the test does it.
    menu.appel({"unpost"});
}

TEST_F(FenetreTest, TimeDialogRefusesNonsenseAndConfirmsATime) {
    auto dans_une_heure = [] {
        auto h = core::heure_locale(core::maintenant_utc() + 1h);
        // Six characters hold "14:30" and the final null.
        char texte[6];
        std::snprintf(texte, sizeof texte, "%02d:%02d", h.heure, h.minute);
        return std::string(texte);
    };
    // The dialog reads the clock once, between these two readings.
    const std::vector<std::string> possibles{dans_une_heure()};
    // With the timers frozen, the 50 ms one that gives the field the keyboard waits until the test
    // runs it, after the dialog is visible.
    tk.figer_minuteurs();
    auto dialogue = fenetre->ouvrir_dialogue_heure("a");
    const auto apres = dans_une_heure();
    Widget entree;
    for (const auto& w : dialogue.enfants())
        if (w.classe() == "Entry") entree = w;
    ASSERT_TRUE(entree);
    // If the minute changes while the dialog opens, the field may hold either reading, so both are
    // accepted.
    EXPECT_THAT(entree.appel({"get"}), ::testing::AnyOf(possibles[0], apres));
    // The suggested time is selected, so typing replaces it without erasing it first.
    EXPECT_EQ(entree.appel({"selection", "present"}), "1");
    // The field takes the keyboard once the dialog is drawn: keys sent before would be lost.
    ASSERT_TRUE(visible(tk, dialogue));
    // Over the memo, and wholly on the screen.
    const auto& memo = fenetre->fenetre();
    const int x = dialogue.winfo("rootx"), y = dialogue.winfo("rooty");
    // The dialog must stay within the memo's width and start below its top edge. Downwards it may
    // go past the memo, but not past the screen.
    EXPECT_GE(x, memo.winfo("rootx"));
    EXPECT_LE(x + dialogue.winfo("width"), memo.winfo("rootx") + memo.winfo("width"));
    EXPECT_GT(y, memo.winfo("rooty"));
    EXPECT_LE(y + dialogue.winfo("height"), memo.winfo("screenheight"));
    ASSERT_TRUE(echoir(tk, 50));
    ASSERT_TRUE(attendre_tk(tk, [&] { return tk.eval({"focus"}) == entree.chemin(); }))
        << "focus: " << tk.eval({"focus"});

    // "930" has no separator between hours and minutes and is refused: the dialog stays open with
    // its message and the controller is not called.
    entree.appel({"delete", 0, "end"});
    entree.appel({"insert", 0, "930"});
    tk.eval({"event", "generate", entree.chemin(), "<Return>"});
    EXPECT_TRUE(dialogue.existe());
    label("Heure non comprise, essayez 14h30.");
    EXPECT_TRUE(appels.empty());

    // The same dialog is still usable after a refusal, so the second try goes through the same
    // field.
    entree.appel({"delete", 0, "end"});
    entree.appel({"insert", 0, "14h30"});
    tk.eval({"event", "generate", entree.chemin(), "<Return>"});
    EXPECT_FALSE(dialogue.existe());
    ASSERT_EQ(appels, (std::vector<std::string>{"reporter_a a"}));
    auto h = core::heure_locale(*instant);
    // Hour and minute are joined into one number to be compared at once: 14 * 100 + 30 is 1430.
    EXPECT_EQ(h.heure * 100 + h.minute, 1430);
    // Together with the check above, this means that 14h30 typed in the evening must give the next
    // day's 14h30, not one already past.
    EXPECT_GT(*instant, core::maintenant_utc());
}

// Escape cancels the time dialog wherever its focus is: in the field, on a button (a label), or
// on the dialog itself.
TEST_F(FenetreTest, EscapeCancelsTheTimeDialogFromAnyOfItsWidgets) {
    for (const std::string classe : {"Entry", "Label", "Frame"}) {
        SCOPED_TRACE(classe);
        auto dialogue = fenetre->ouvrir_dialogue_heure("a");
        std::vector<Widget> tous{dialogue}, cibles;
        // The list grows while it is walked, so it is read by index: each widget found adds its
        // own children, until the whole dialog has been visited.
        for (std::size_t i = 0; i < tous.size(); ++i)
            for (const auto& w : tous[i].enfants()) {
                tous.push_back(w);
                if (w.classe() == classe) cibles.push_back(w);
            }
        // This has to stop the test when nothing matches, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(cibles.empty());
        // Keys go to the focus: give it to the widget first, as a click or Tab would.
        ASSERT_TRUE(visible(tk, dialogue));
        tk.eval({"focus", "-force", cibles.back().chemin()});
        // The key is sent to the last matching widget found. The dialog closes only if the key is
        // handled from there too, and not just in the field.
        tk.eval({"event", "generate", cibles.back().chemin(), "<Escape>"});
        EXPECT_TRUE(attendre_tk(tk, [&] { return !dialogue.existe(); }));
    }
    EXPECT_TRUE(appels.empty());
}

TEST_F(FenetreTest, RaiseForAlertShowsAndFlashesRedRestRed) {
    tk.figer_minuteurs();
    // Hiding first makes the mapped check below prove that the alert itself brought the window
    // back.
    fenetre->hide();
    fenetre->raise_for_alert();
    tk.traiter_evenements();
    EXPECT_EQ(fenetre->fenetre().winfo("ismapped"), 1);
    std::vector<std::string> vus{bande()};
    // The band is red as soon as the alert is raised. Each 250 ms step then changes it: rest, red,
    // rest.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(echoir(tk, 250)) << "step " << i;
        vus.push_back(bande());
    }
    EXPECT_EQ(vus,
              (std::vector<std::string>{ui::ROUGE, ui::PAPIER_HAUT, ui::ROUGE, ui::PAPIER_HAUT}));
    // No timer of that length is left after the third step, so the flash does not go on like the
    // beat of an urgent reminder.
    EXPECT_EQ(minuteurs(tk, 250), 0) << "the flash ends at rest";
}

TEST_F(FenetreTest, AnUrgentReminderBeatsUntilItStopsRinging) {
    tk.figer_minuteurs();
    auto urgent = rappel("u", "Urgent", core::Statut::active, dans(-5s), core::Niveau::urgent);
    fenetre->afficher({urgent}, {}, {});
    EXPECT_TRUE(fenetre->urgent());
    std::vector<std::string> vus{bande()};
    // The beat swaps the two colours every 500 ms, and each step must leave exactly one new timer
    // pending for the next one to run.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(echoir(tk, 500)) << "beat " << i;
        vus.push_back(bande());
    }
    EXPECT_EQ(vus,
              (std::vector<std::string>{ui::ROUGE, ui::PAPIER_HAUT, ui::ROUGE, ui::PAPIER_HAUT}));
    fenetre->raise_for_alert();  // no flash over a beat
    // The third beat left the band at rest, and a flash would have turned it red at once, so this
    // colour shows that no flash started.
    EXPECT_EQ(bande(), ui::PAPIER_HAUT);

    // "important" is not enough for a beat: replacing the urgent reminder with this one must
    // cancel the pending timer and leave the band at rest.
    fenetre->afficher(
        {rappel("n", "Normal", core::Statut::active, dans(-5s), core::Niveau::important)}, {}, {});
    EXPECT_FALSE(fenetre->urgent());
    EXPECT_EQ(minuteurs(tk, 500), 0) << "the beat stopped";
    EXPECT_EQ(bande(), ui::PAPIER_HAUT);
}

TEST_F(FenetreTest, UrgencyWaitsForListeningToEnd) {
    tk.figer_minuteurs();
    // Listening starts before the urgent reminder arrives. The blue band of listening takes
    // precedence, and the window does not even count as urgent meanwhile.
    fenetre->ecoute(true);
    fenetre->afficher(
        {rappel("u", "Urgent", core::Statut::active, dans(-5s), core::Niveau::urgent)}, {}, {});
    EXPECT_EQ(minuteurs(tk, 500), 0) << "no beat while listening";
    EXPECT_EQ(bande(), ui::BLEU);
    EXPECT_FALSE(fenetre->urgent());
    fenetre->ecoute(false);
    // The new body makes this a different list from the one shown while listening. Shown now, the
    // urgent reminder takes the band.
    fenetre->afficher(
        {rappel("u", "Urgent !", core::Statut::active, dans(-5s), core::Niveau::urgent)}, {}, {});
    EXPECT_TRUE(fenetre->urgent());
    EXPECT_EQ(bande(), ui::ROUGE);
}

TEST_F(FenetreTest, TheScrollbarShowsOnlyOnOverflowAndTheWheelScrollsOnlyThen) {
    // "yview" returns the top and bottom of the visible part as fractions of the whole, so an
    // equal text means that the view did not move.
    auto vue = [&] { return fenetre->toile().appel({"yview"}); };
    fenetre->afficher({}, {}, {rappel("a", "Une seule note")});
    tk.traiter_evenements();
    EXPECT_EQ(fenetre->barre_defil().winfo("ismapped"), 0);
    auto avant = vue();
    molette(label("• Une seule note"), 5);
    // One note fits in the window, so the wheel must leave the view where it was.
    EXPECT_EQ(vue(), avant);

    std::vector<core::Rappel> notes;
    for (int i = 0; i < 40; ++i)
        notes.push_back(rappel(std::to_string(i), "Note " + std::to_string(i)));
    fenetre->afficher({}, {}, notes);
    EXPECT_TRUE(attendre_tk(tk, [&] { return fenetre->barre_defil().winfo("ismapped") == 1; }))
        << "no scrollbar on overflow";
    EXPECT_EQ(fenetre->barre_defil().winfo("width"), 8);
    // Tk gives a colour as three numbers, red, green and blue. Their sum is a rough measure of
    // lightness, enough to compare two colours.
    auto clarte = [&](const std::string& rgb) {
        int somme = 0;
        for (const auto& c : ui::tk::elements(tk, rgb)) somme += std::stoi(c);
        return somme;
    };
    // The colour the thumb is drawn in, against the trough's.
    const std::string pouce =
        tk.eval({"winfo", "rgb", ".", tk.eval({ui::IMAGE_POUCE, "cget", "-foreground"})});
    const std::string creux =
        tk.eval({"winfo", "rgb", ".",
                 tk.eval({"ttk::style", "lookup", fenetre->barre_defil().option("-style"),
                          "-troughcolor"})});
    // Written with whole numbers, this asks for a thumb below 80% of the trough's lightness:
    // against a trough of 1000, 799 passes and 800 does not.
    EXPECT_LT(clarte(pouce) * 10, clarte(creux) * 8)
        << "the thumb must be clearly darker than its trough";
    avant = vue();
    molette(label("• Note 3"), 5);
    EXPECT_TRUE(attendre_tk(tk, [&] { return vue() != avant; })) << "the wheel did not scroll";
}

// However long the list, the thumb stays tall enough to grab.
TEST_F(FenetreTest, TheScrollbarThumbIsNeverShorterThanItsMinimum) {
    std::vector<core::Rappel> notes;
    for (int i = 0; i < 1000; ++i)
        notes.push_back(rappel(std::to_string(i), "Note " + std::to_string(i)));
    fenetre->afficher({}, {}, notes);
    const ui::tk::Widget barre = fenetre->barre_defil();
    ASSERT_TRUE(attendre_tk(tk, [&] { return barre.winfo("ismapped") == 1; }));
    // Each visit of the end builds one more page: the view's share of the list shrinks.
    auto part_vue = [&] {
        // The scrollbar's "get" returns the two ends of the visible part, from 0 to 1, so their
        // difference is the share of the list in view.
        const auto v = ui::tk::elements(tk, barre.appel({"get"}));
        return std::stod(v.at(1)) - std::stod(v.at(0));
    };
    // Share times height is the length the thumb would have in proportion: a share of 0.1 on a bar
    // of 300 pixels gives 30. The loop goes on until that falls below the minimum, and the limit
    // of 40 visits stops it if the list no longer grows.
    for (int page = 0; page < 40 && part_vue() * barre.winfo("height") >= ui::POUCE_MIN; ++page) {
        const double avant = part_vue();
        fenetre->toile().appel({"yview", "moveto", 1});
        // The result of the wait is not used: if no page is added, the assertion after the loop
        // reports it.
        attendre_tk(tk, [&] { return part_vue() < avant; });
    }
    ASSERT_LT(part_vue() * barre.winfo("height"), ui::POUCE_MIN) << "the list is not long enough";
    int pouce = 0;
    // The thumb is measured by asking, for each pixel row of the bar, which element lies there.
    // The column 4 is the middle of a bar 8 pixels wide.
    for (int y = 0; y < barre.winfo("height"); ++y) {
        const std::string element = barre.appel({"identify", 4, y});
        // The element's name depends on the theme, so both forms are accepted. Each matching row
        // adds one to the height.
        pouce += element.ends_with("thumb") || element == "slider";
    }
    EXPECT_GE(pouce, ui::POUCE_MIN);
}

// A long list builds a page of lines and says how many remain; reaching the end of the view
// builds the next page, and the lines already built are kept.
TEST_F(FenetreTest, ALongListIsBuiltAPageAtATimeAsTheViewReachesItsEnd) {
    // There are 100 lines in all, 20 upcoming and 80 notes. The first page of 30 holds the 20
    // upcoming ones and 10 notes, which leaves the 70 announced.
    std::vector<core::Rappel> a_venir, notes;
    for (int i = 0; i < 20; ++i)
        a_venir.push_back(rappel("v" + std::to_string(i), "Plus tard " + std::to_string(i),
                                 core::Statut::scheduled, dans(std::chrono::hours(i + 1))));
    for (int i = 0; i < 80; ++i)
        notes.push_back(rappel("n" + std::to_string(i), "Note " + std::to_string(i)));
    auto lignes = [&] {
        int n = 0;
        // Upcoming bodies have no bullet, so they are recognised by their own text. Headings and
        // the remaining count are not counted as lines.
        for (const auto& l : labels(fenetre->liste()))
            if (l.option("-text").starts_with("• ") || l.option("-text").starts_with("Plus tard"))
                ++n;
        return n;
    };
    fenetre->afficher({}, a_venir, notes);
    tk.traiter_evenements();
    EXPECT_EQ(lignes(), 30);
    const ui::tk::Widget premiere = label("• Note 0");
    label("… et 70 de plus");

    // Moving the view to its end is what asks for the next page, the same as a user scrolling
    // down.
    fenetre->toile().appel({"yview", "moveto", 1.0});
    EXPECT_TRUE(attendre_tk(tk, [&] { return lignes() == 60; })) << lignes();
    // Events are served once more to let a wrong second page appear. The new lines push the end
    // away from the view, so none should.
    tk.traiter_evenements();
    EXPECT_EQ(lignes(), 60) << "one page per visit of the end";
    EXPECT_EQ(label("• Note 0").chemin(), premiere.chemin());
    // A click on the remaining count builds a page too.
    cliquer(label("… et 40 de plus"));
    // 60 lines were built and 40 remained, so one click adds 30 and not everything that was left.
    EXPECT_EQ(lignes(), 90);

    // A refresh keeps what the user already brought into view.
    notes.pop_back();
    // The note removed was the last one and had not been built yet. The 90 lines stay, and 99 - 90
    // leaves 9 in the count.
    fenetre->afficher({}, a_venir, notes);
    tk.traiter_evenements();
    EXPECT_EQ(lignes(), 90);
    label("… et 9 de plus");
}

TEST_F(FenetreTest, FontsDeriveFromTheMainSize) {
    struct Cas {
        int taille, police, petite, titre, section;
    };
    // The expected sizes follow the main size less 4, 3 and 5, but not below 9, 10 and 8. A main
    // size of 20 gives 16, 17 and 15, while 10 would give 6, 7 and 5 and is held at 9, 10 and 8.
    for (const auto& c : {Cas{14, 14, 10, 11, 9}, Cas{10, 10, 9, 10, 8}, Cas{20, 20, 16, 17, 15}}) {
        // The window is created again for each size, so its fonts have to be read after this call.
        creer(ui::Reglages{c.taille});
        const auto& p = fenetre->polices();
        std::vector<std::string> tailles;
        for (const auto& nom : {p.police, p.petite, p.titre, p.section})
            tailles.push_back(tk.eval({"font", "configure", nom, "-size"}));
        EXPECT_EQ(tailles,
                  (std::vector<std::string>{std::to_string(c.police), std::to_string(c.petite),
                                            std::to_string(c.titre), std::to_string(c.section)}));
    }
    // The shipped handwriting font is registered, so the first preferred family is there.
    EXPECT_EQ(tk.eval({"font", "configure", fenetre->polices().police, "-family"}), "Patrick Hand");
    // "configure" tells the family asked for and "actual" the one Tk really uses. Both are checked
    // because Tk quietly falls back to another family when one is missing.
    EXPECT_EQ(tk.eval({"font", "actual", fenetre->polices().police, "-family"}), "Patrick Hand");
}

TEST_F(FenetreTest, TheWindowCarriesTheApplicationIcon) {
    std::vector<int> largeurs;
    // Tk lists every image of the interpreter, so the icons are picked out by type and by file
    // name.
    for (const auto& image : ui::tk::elements(tk, tk.eval({"image", "names"})))
        if (tk.eval({"image", "type", image}) == "photo" &&
            tk.eval({image, "cget", "-file"}).find("qova-memo-") != std::string::npos)
            largeurs.push_back(std::stoi(tk.eval({"image", "width", image})));
    // Tk promises no order for image names, so the widths are sorted before they are compared.
    std::sort(largeurs.begin(), largeurs.end());
    EXPECT_EQ(largeurs, (std::vector<int>{16, 32, 64}));
}

TEST_F(FenetreTest, ALanguageChangeRepaints) {
    fenetre->afficher({}, {rappel("a", "Pain", core::Statut::scheduled, dans(2h))}, {});
    EXPECT_EQ(arbre(fenetre->liste()).front(), "Label|À venir");
    // The list is not given again after the language changes, so the window has to repaint what it
    // already holds.
    i18n::definir_langue("en");
    auto anglais = arbre(fenetre->liste()).front();
    // The language is shared by the whole program, so it is set back to French before the checks,
    // whatever their result.
    i18n::definir_langue("fr");
    EXPECT_EQ(anglais, "Label|" + i18n::charger("en").at("liste.a_venir"));
    // This guards the check above: if the English table held the French text, a list that was
    // never repainted would pass.
    EXPECT_NE(anglais, "Label|À venir");
}

TEST_F(FenetreTest, AnyBodySurvivesEditingWhole) {
    // The bodies cover emoji joined into one figure, right-to-left text with vowel marks, accents
    // stored as separate characters, and 100,000 letters followed by an emoji.
    const std::vector<std::string> corps = {"Fête 🎉 avec 🎂 et 👨‍👩‍👧",
                                            "שָׁלוֹם עולם", "e\u0301te\u0301 cafe\u0301",
                                            std::string(100000, 'x') + "🗑"};
    for (const auto& c : corps) {
        // The calls are emptied for each body so that the count of one below refers to this
        // submission alone.
        appels.clear();
        fenetre->afficher({}, {}, {rappel("a", c)});
        tk.traiter_evenements();
        cliquer(label("✎"));
        EXPECT_EQ(fenetre->saisie().appel({"get", "1.0", "end-1c"}), c);
        // Deleting the last character removes a whole emoji, not half of its surrogate pair.
        fenetre->saisie().appel({"insert", "end", "🎈"});
        // The range covers the one character before the text widget's final newline, here the
        // balloon just inserted. If part of it stayed behind, the text submitted would differ from
        // the body.
        fenetre->saisie().appel({"delete", "end-2c", "end-1c"});
        tk.eval({"event", "generate", fenetre->saisie().chemin(), "<Return>"});
        ASSERT_EQ(appels.size(), 1u);
        EXPECT_EQ(appels[0], "modifier a " + c) << c.substr(0, 40);
    }
    // A very long body is shown shortened (X11 cannot draw a label that tall); it stays whole.
    EXPECT_TRUE(label("• " + std::string(1000, 'x') + "…"));
}

TEST_F(FenetreTest, StatusLineMessagesAndTheListeningIndicator) {
    tk.figer_minuteurs();
    const auto& meta = fenetre->meta();
    fenetre->confirmer("Un", 200);
    fenetre->confirmer("Deux", 800);  // replaces the first and restarts from its own delay
    // Had the first message kept its timer, it would have cleared the second one after 200 ms,
    // well before its own 800.
    EXPECT_EQ(minuteurs(tk, 200), 0);
    EXPECT_EQ(meta.option("-text"), "Deux");
    EXPECT_EQ(meta.option("-fg"), ui::VERT);
    ASSERT_TRUE(echoir(tk, 800));
    // When the delay ends, both the text and the colour go back to rest, so the next message does
    // not inherit the green.
    EXPECT_EQ(meta.option("-text"), "");
    EXPECT_EQ(meta.option("-fg"), ui::ENCRE_DOUCE);

    fenetre->confirmer("Trois", 100);
    fenetre->ecoute(true);
    EXPECT_EQ(minuteurs(tk, 100), 0) << "listening cancels the pending clear";
    EXPECT_EQ(meta.option("-text"), "Je vous écoute…");
    EXPECT_EQ(bande(), ui::BLEU);
    EXPECT_EQ(fenetre->bouton_micro().option("-fg"), ui::ROUGE);
    fenetre->ecoute(false);
    // The line is empty after listening: the message that was cut short does not come back.
    EXPECT_EQ(meta.option("-text"), "");
    EXPECT_EQ(bande(), ui::PAPIER_HAUT);

    tk.eval({"focus", "-force", fenetre->saisie().chemin()});
    tk.traiter_evenements();
    // Return on an empty box shows a hint in the status line and does not call the controller.
    tk.eval({"event", "generate", fenetre->saisie().chemin(), "<Return>"});  // nothing typed
    EXPECT_EQ(meta.option("-text"), "Écrivez d'abord quelque chose.");
    EXPECT_TRUE(appels.empty());
}
