// Tk's record of the window holding the keyboard focus on the display outlives no window. The
// window tests ran in one process crashed on it in TkSetFocusWin, and the program reaches the
// same state with any dialog it destroys after the pointer crossed it.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "pilotage.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <tkInt.h>

namespace qova::ui {
namespace {

// The record, as TkSetFocusWin reads it before a `focus -force`.
const void* focus_de_l_affichage(tk::Interpreteur& tk) {
    return reinterpret_cast<TkWindow*>(Tk_MainWindow(tk.brut()))->dispPtr->focusPtr;
}

// The pointer enters an undecorated window while the X focus is the pointer root, then leaves:
// Tk gives the window the focus implicitly, then forgets it for the application but keeps it
// for the display. Destroyed with our code, by Tk's own command, or with its whole interpreter,
// the window must take that record with it.
TEST(FocusDetruit, AWindowThePointerCrossedLeavesNoFocusRecordOnceDestroyed) {
    struct Cas {
        const char* nom;
        std::function<void(std::unique_ptr<tk::Interpreteur>&, const tk::Widget&)> detruire;
    };
    const Cas cas[] = {
        {"Widget::detruire", [](auto&, const tk::Widget& w) { w.detruire(); }},
        {"destroy de Tk",
         [](auto& tk, const tk::Widget& w) {
             tk->eval({"destroy", w.chemin()});
         }},
        {"interpréteur détruit",
         [](auto& tk, const tk::Widget&) { tk = std::make_unique<tk::Interpreteur>(); }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        auto tk = std::make_unique<tk::Interpreteur>();
        const tk::Widget fenetre = tk::Widget(*tk, ".").enfant("toplevel");
        fenetre.enfant("entry").pack();
        tk->eval({"wm", "overrideredirect", fenetre.chemin(), 1});
        tk->eval({"wm", "geometry", fenetre.chemin(), "200x100+100+100"});
        ASSERT_TRUE(test::visible(*tk, fenetre));
        // The X focus goes back to the pointer root when the pointer leaves a window Tk took the
        // focus of implicitly: the crossing below then gives it to the window.
        ASSERT_TRUE(test::xdotool(*tk, {"mousemove", "700", "700", "mousemove", "150", "150"}));
        ASSERT_TRUE(
            test::attendre_tk(*tk, [&] { return tk->eval({"focus"}) == fenetre.chemin(); }));
        const void* tenu = focus_de_l_affichage(*tk);
        ASSERT_NE(tenu, nullptr);
        ASSERT_TRUE(test::xdotool(*tk, {"mousemove", "700", "700"}));
        ASSERT_TRUE(test::attendre_tk(*tk, [&] { return tk->eval({"focus"}).empty(); }));

        c.detruire(tk, fenetre);
        EXPECT_NE(focus_de_l_affichage(*tk), tenu);
        // What crashed: a later window taking the focus by force on the same display.
        const tk::Widget autre = tk::Widget(*tk, ".").enfant("toplevel");
        const tk::Widget champ = autre.enfant("entry");
        champ.pack();
        ASSERT_TRUE(test::visible(*tk, autre));
        EXPECT_TRUE(tk->essayer({"focus", "-force", champ.chemin()}));
    }
}

}  // namespace
}  // namespace qova::ui
