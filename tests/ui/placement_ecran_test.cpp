// Placement, dragging, resizing, decoration and focus of the note window on private X screens
// of a known size (1920×1080), with and without a window manager.
#include <cstdlib>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "ecran_prive.h"
#include "i18n/traduction.h"
#include "pilotage.h"
#include "platform/desktop/focus_natif.h"
#include "support/attente.h"
#include "support/temp_home.h"
#include "ui/focus.h"
#include "ui/pinlet_principal.h"

using namespace qova;
using namespace qova::test;
using namespace std::chrono_literals;
using ui::tk::Widget;

namespace {

// Opens the note window on a private X server and checks what the server and the position file
// hold after placement, drags, resizes and focus calls. The fixture owns the temporary home and
// the Tk interpreter, and its tests add a Positions object and a window built on them. Pointer and
// key input comes from xdotool, outside the process, so its effect arrives later: the helpers poll
// while running Tk events instead of comparing once. Reading a geometry drains pending events
// first, because winfo answers from what Tk has processed so far.
ui::Geometrie geometrie(ui::tk::Interpreteur& tk, const Widget& w) {
    tk.traiter_evenements();
    return {w.winfo("x"), w.winfo("y"), w.winfo("width"), w.winfo("height")};
}

// Waits until the window has that geometry (input reaches it through the server).
::testing::AssertionResult a_la_geometrie(ui::tk::Interpreteur& tk, const Widget& w,
                                          const ui::Geometrie& attendue) {
    // The condition drains Tk's queue at each try, so a move still on its way from the server
    // counts as not there yet rather than as a failure.
    if (attendre_tk(tk, [&] { return geometrie(tk, w) == attendue; }))
        return ::testing::AssertionSuccess();
    const auto g = geometrie(tk, w);
    return ::testing::AssertionFailure()
           << "geometry " << g.x << "," << g.y << " " << g.largeur << "x" << g.hauteur;
}

// Waits until the position file holds that geometry.
::testing::AssertionResult enregistree(ui::tk::Interpreteur& tk,
                                       const std::filesystem::path& fichier,
                                       const ui::Geometrie& attendue) {
    // A new Positions is built from the file at each try, so this checks what is on disk, not what
    // the window's own Positions holds in memory.
    if (attendre_tk(tk, [&] { return ui::Positions(fichier).get(ui::CLE_POSITION) == attendue; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "stored: " << lire_fichier(fichier);
}

class Ecran1920 : public ::testing::Test {
  protected:
    // Callers declare p before the window, so the window is destroyed first. EXPECT_TRUE is needed
    // here: ASSERT_TRUE returns without a value and does not compile in a function that returns
    // one.
    std::unique_ptr<ui::PinletPrincipal> ouvrir(ui::Positions& p) {
        auto f = std::make_unique<ui::PinletPrincipal>(tk, p, ui::Rappels{});
        f->startup();
        EXPECT_TRUE(visible(tk, f->fenetre()));
        return f;
    }

    // A failed ASSERT_TRUE leaves this helper alone; the calling test carries on to its own
    // expectations.
    void souris(const std::vector<std::string>& actions) {
        ASSERT_TRUE(xdotool(tk, actions, ecran->nom()));
    }

    // Declaration order matters: tk connects to the screen named by ecran, and fichier is a path
    // under home, so both must come after what they use.
    const EcranPrive* ecran = &EcranPrive::partage("1920x1080");
    TempHome home;
    ui::tk::Interpreteur tk{ecran->nom()};
    std::filesystem::path fichier = home.state() / "positions.json";
};

}  // namespace

TEST_F(Ecran1920, OpensAtTheTopRightCornerThenWhereStored) {
    ui::Positions vide(fichier);
    auto f = ouvrir(vide);
    // The default window leaves 40 pixels at the right: 1920 - 330 - 40 = 1550, with its top at
    // 60.
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{1550, 60, 330, 470}));
    f.reset();

    ecrire_fichier(fichier,
                   R"({"principal": [3000, 100, 330, 470], "_mise_en_page": {"principal": 2}})");
    ui::Positions loin(fichier);
    f = ouvrir(loin);
    // Only x is pulled back, to 1920 - 330 = 1590; y = 100 already fits and stays.
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{1590, 100, 330, 470}));
}

TEST_F(Ecran1920, AnOldLayoutSizeIsEnlargedOnceThenKept) {
    // Without the _mise_en_page mark the size counts as one from an older layout: 260×240 grows to
    // 330×470 while the position stays.
    ecrire_fichier(fichier, R"({"principal": [100, 200, 260, 240]})");
    ui::Positions p(fichier);
    auto f = ouvrir(p);
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{100, 200, 330, 470}));
    // A geometry without an offset changes the size alone. 280×300 is smaller than the default, so
    // on reopening it would be enlarged again if the save did not also write the mark.
    tk.eval({"wm", "geometry", f->fenetre().chemin(), "280x300"});
    ASSERT_TRUE(a_la_geometrie(tk, f->fenetre(), {100, 200, 280, 300}));
    f->save_position();
    EXPECT_EQ(lire_fichier(fichier),
              R"({"principal": [100, 200, 280, 300], "_mise_en_page": {"principal": 2}})");
    f.reset();
    ui::Positions relu(fichier);
    f = ouvrir(relu);
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{100, 200, 280, 300}));
}

TEST_F(Ecran1920, DraggingTheBandMovesAndSaves) {
    ui::Positions p(fichier);
    auto f = ouvrir(p);
    // The press lands 50 right of and 8 below the window's corner (1600 - 1550, 68 - 60). Keeping
    // that offset under the pointer at 1500,168 puts the corner at 1450,160.
    souris({"mousemove", "1600", "68", "mousedown", "1", "sleep", "0.05", "mousemove", "1500",
            "168", "sleep", "0.05", "mouseup", "1"});
    EXPECT_TRUE(a_la_geometrie(tk, f->fenetre(), {1450, 160, 330, 470}));
    EXPECT_TRUE(enregistree(tk, fichier, {1450, 160, 330, 470}));

    // With the file gone, finding the geometry again proves that this click wrote it. The pointer
    // is still on the band, which followed it during the drag.
    std::filesystem::remove(fichier);
    souris({"click", "1"});
    EXPECT_TRUE(enregistree(tk, fichier, {1450, 160, 330, 470}))
        << "a press and release without moving still saves";
}

TEST_F(Ecran1920, ResizingStopsAtTheMinimumAndRepaintsOnceThePointerRests) {
    // Timers are frozen so that the delayed repaint cannot run before the test asks for it,
    // however slow the machine.
    tk.figer_minuteurs();
    ui::Positions p(fichier);
    auto f = ouvrir(p);
    // The path of the list's first child stands for the whole painting: a repaint builds new
    // widgets, so the path changes. The list must not be empty, as front() needs an element.
    auto enfants = [&] { return f->liste().enfants().front().chemin(); };
    Widget poignee;
    // The handle has no accessor here, so the tree is walked for the label showing its glyph. A
    // std::function is used because the lambda calls itself by name.
    std::function<void(const Widget&)> chercher = [&](const Widget& parent) {
        for (const auto& w : parent.enfants()) {
            if (w.classe() == "Label" && w.option("-text") == "◢") poignee = w;
            chercher(w);
        }
    };
    chercher(f->fenetre());
    ASSERT_TRUE(poignee);
    auto x = std::to_string(poignee.winfo("rootx") + 3),
         y = std::to_string(poignee.winfo("rooty") + 3);
    // The button stays down at the end of this call. The X server keeps it pressed between xdotool
    // runs, so the next mousemove continues the same resize: 330 + 30 = 360 and 470 + 40 = 510.
    souris({"mousemove", x, y, "mousedown", "1", "sleep", "0.05", "mousemove",
            std::to_string(std::stoi(x) + 30), std::to_string(std::stoi(y) + 40), "sleep", "0.05"});
    EXPECT_TRUE(a_la_geometrie(tk, f->fenetre(), {1550, 60, 360, 510}));
    const auto avant = enfants();
    // The pointer goes far above and left of the window's corner, which would give a negative
    // size; the result stops at 260×240 and the corner does not move.
    souris({"mousemove", "100", "100"});
    EXPECT_TRUE(a_la_geometrie(tk, f->fenetre(), {1550, 60, 260, 240}));
    // The size follows each motion; the list waits for the pointer to rest 150 ms.
    EXPECT_EQ(enfants(), avant) << "repainted during the motion";
    ASSERT_TRUE(echoir(tk, 150));
    EXPECT_NE(enfants(), avant) << "not repainted once the pointer rested";
    souris({"mouseup", "1"});
    EXPECT_TRUE(enregistree(tk, fichier, {1550, 60, 260, 240}));
}

TEST_F(Ecran1920, AFailedWriteDoesNotUndoTheDrag) {
    // A plain file stands where the parent directory should be, so the position file cannot be
    // created and saving fails.
    ecrire_fichier(home.state() / "fichier", "x");
    ui::Positions p(home.state() / "fichier" / "positions.json");
    auto f = ouvrir(p);
    souris({"mousemove", "1600", "68", "mousedown", "1", "sleep", "0.05", "mousemove", "1590", "78",
            "sleep", "0.05", "mouseup", "1"});
    // The pointer moved by -10,+10, so the window keeps 1540,70 although the save at release
    // failed. Hiding it afterwards must not throw either.
    EXPECT_TRUE(a_la_geometrie(tk, f->fenetre(), {1540, 70, 330, 470}));
    EXPECT_NO_THROW(f->hide());
    EXPECT_EQ(f->fenetre().winfo("ismapped"), 0);
}

TEST_F(Ecran1920, FocusGoesToTheWrapperWindowOnlyWhenViewable) {
    ui::Positions p(fichier);
    ui::Reglages r;
    // No window manager gives focus to an override-redirect window, so the program has to ask the
    // X server itself.
    r.mode_fenetre = ui::MODE_OVERRIDE;
    auto f = std::make_unique<ui::PinletPrincipal>(tk, p, ui::Rappels{}, r);
    std::map<std::string, std::string> env{{"DISPLAY", ecran->nom()}};
    // Asks the server from a separate process, so the answer does not depend on what Tk believes.
    // The output is a decimal id followed by a newline.
    auto focus_x = [&] { return executer({"xdotool", "getwindowfocus"}, env).out; };
    f->hide();
    tk.traiter_evenements();
    auto avant = focus_x();
    ui::donner_focus(f->saisie());
    EXPECT_EQ(focus_x(), avant) << "hidden: nothing happens";

    f->startup();
    ASSERT_TRUE(visible(tk, f->fenetre()));
    // The native call alone: focus lands on the wrapper, the X parent of the id Tk reports.
    auto id = std::stoul(tk.eval({"winfo", "id", f->fenetre().chemin()}), nullptr, 16);
    auto arbre = executer({"xwininfo", "-tree", "-id", std::to_string(id)}, env).out;
    auto debut = arbre.find("Parent window id: ");
    ASSERT_NE(debut, std::string::npos) << arbre;
    // 18 is the length of "Parent window id: "; stoul then reads the hexadecimal id and stops at
    // the space after it.
    auto enveloppe = std::stoul(arbre.substr(debut + 18), nullptr, 16);
    EXPECT_TRUE(platform::BibliothequeX11::systeme().donner_focus(tk.affichage_x11(), id));
    EXPECT_TRUE(attendre_que([&] { return focus_x() == std::to_string(enveloppe) + "\n"; }))
        << "focus on " << focus_x() << ", the wrapper is " << enveloppe;

    // The whole routine: typed keys reach the box of the override-redirect window.
    ui::donner_focus(f->saisie());
    // Typing must wait for this: keys sent before Tk has moved its focus to the box would go
    // elsewhere.
    ASSERT_TRUE(attendre_tk(tk, [&] { return tk.eval({"focus"}) == f->saisie().chemin(); }))
        << "focus: " << tk.eval({"focus"});
    ASSERT_TRUE(xdotool(tk, {"type", "--delay", "20", "abc"}, ecran->nom()));
    EXPECT_TRUE(attendre_tk(tk, [&] {
        return f->saisie().appel({"get", "1.0", "end-1c"}) == "abc";
    })) << f->saisie().appel({"get", "1.0", "end-1c"});
}

TEST(Decoration, ModeAppliedPerRequest) {
    ui::tk::Interpreteur tk;
    struct Cas {
        const char* demande;
        const char* applique;
    };
    // "auto" resolves to splash here, and an unknown word falls back to overrideredirect.
    for (const auto& c :
         {Cas{"auto", "splash"}, Cas{"splash", "splash"},
          Cas{"overrideredirect", "overrideredirect"}, Cas{"bizarre", "overrideredirect"}}) {
        auto t = Widget(tk, ".").enfant("toplevel");
        EXPECT_EQ(ui::appliquer_sans_decoration(t, c.demande), c.applique) << c.demande;
        // The comparison goes through std::string because == on two const char* would compare
        // addresses.
        EXPECT_EQ(tk.eval({"wm", "overrideredirect", t.chemin()}),
                  std::string(c.applique) == "splash" ? "0" : "1");
        if (std::string(c.applique) == "splash") {
            EXPECT_EQ(tk.eval({"wm", "attributes", t.chemin(), "-type"}), "splash");
        }
    }
}

// The window may be on another server than $DISPLAY names (Tk's -display): focus must follow
// the window, not the environment.
TEST_F(Ecran1920, FocusReachesTheServerOfTheWindowWhateverDisplaySays) {
    ui::Positions p(fichier);
    ui::Reglages r;
    r.mode_fenetre = ui::MODE_OVERRIDE;
    auto f = std::make_unique<ui::PinletPrincipal>(tk, p, ui::Rappels{}, r);
    f->startup();
    ASSERT_TRUE(visible(tk, f->fenetre()));
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string propre = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", ":qova-inexistant", 1);
    auto id = std::stoul(tk.eval({"winfo", "id", f->fenetre().chemin()}), nullptr, 16);
    // The result is kept and checked after DISPLAY is put back, so a failed expectation cannot
    // leave the false name in place for later tests.
    const bool ok = platform::BibliothequeX11::systeme().donner_focus(tk.affichage_x11(), id);
    ::setenv("DISPLAY", propre.c_str(), 1);
    EXPECT_TRUE(ok);
    auto focus_x = [&] {
        return executer({"xdotool", "getwindowfocus"}, {{"DISPLAY", ecran->nom()}}).out;
    };
    auto arbre =
        executer({"xwininfo", "-tree", "-id", std::to_string(id)}, {{"DISPLAY", ecran->nom()}}).out;
    auto debut = arbre.find("Parent window id: ");
    ASSERT_NE(debut, std::string::npos) << arbre;
    const auto enveloppe = std::to_string(std::stoul(arbre.substr(debut + 18), nullptr, 16)) + "\n";
    EXPECT_TRUE(attendre_que([&] { return focus_x() == enveloppe; }))
        << "focus on " << focus_x() << ", the wrapper is " << enveloppe;
}

TEST(Decoration, AMissingX11LibraryIsLookedUpOnce) {
    ui::tk::Interpreteur tk;
    platform::BibliothequeX11 absente("libqova-absente.so.6");
    // The failed lookup is remembered: the second call returns false without searching again, so
    // the count stays at 1.
    EXPECT_FALSE(absente.donner_focus(tk.affichage_x11(), 1));
    EXPECT_FALSE(absente.donner_focus(tk.affichage_x11(), 1));
    EXPECT_EQ(absente.recherches(), 1);
}

TEST(AvecGestionnaire, RaiseForAlertIsTopmostFor1500Ms) {
    const auto& ecran = EcranPrive::partage("1280x800", true);
    TempHome home;
    ui::tk::Interpreteur tk(ecran.nom());
    ui::Positions p(home.state() / "positions.json");
    ui::PinletPrincipal f(tk, p, ui::Rappels{});
    EXPECT_EQ(f.mode_fenetre(), "splash");
    // Frozen before the alert, so the 1500 ms cannot run out before topmost has been seen at 1.
    tk.figer_minuteurs();
    f.startup();
    ASSERT_TRUE(visible(tk, f.fenetre()));
    // States are only honoured once the manager manages the window.
    ASSERT_TRUE(attendre_tk(tk, [&] {
        auto r = executer({"xprop", "-display", ecran.nom(), "-root", "_NET_CLIENT_LIST"});
        return r.out.find("window id") != std::string::npos;
    })) << "the window manager never took the window";
    auto topmost = [&] { return tk.eval({"wm", "attributes", f.fenetre().chemin(), "-topmost"}); };
    EXPECT_EQ(topmost(), "0");
    f.raise_for_alert();
    EXPECT_TRUE(attendre_tk(tk, [&] { return topmost() == "1"; }));
    // Makes the 1500 ms timer fall due at once; the return to 0 is then polled, as the manager
    // applies the state on its own time.
    ASSERT_TRUE(echoir(tk, 1500));
    EXPECT_TRUE(attendre_tk(tk, [&] { return topmost() == "0"; }));
}
