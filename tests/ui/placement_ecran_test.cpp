// Placement, dragging, resizing, decoration and focus of the note window on private X screens
// of a known size (1920×1080), with and without a window manager.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "ecran_prive.h"
#include "i18n/traduction.h"
#include "support/process.h"
#include "support/temp_home.h"
#include "ui/focus.h"
#include "ui/pinlet_principal.h"

using namespace qova;
using namespace qova::test;
using namespace std::chrono_literals;
using ui::tk::Widget;

namespace {

ui::Geometrie geometrie(ui::tk::Interpreteur& tk, const Widget& w) {
    tk.traiter_evenements();
    return {w.winfo("x"), w.winfo("y"), w.winfo("width"), w.winfo("height")};
}

// Mapping takes a round trip to the server, longer under load: events sent before are lost.
void attendre_visible(ui::tk::Interpreteur& tk, const Widget& w) {
    for (int i = 0; i < 200 && w.winfo("viewable") != 1; ++i) tk.attendre(10ms);
    tk.attendre(20ms);
}

class Ecran1920 : public ::testing::Test {
  protected:
    std::unique_ptr<ui::PinletPrincipal> ouvrir(ui::Positions& p) {
        auto f = std::make_unique<ui::PinletPrincipal>(tk, p, ui::Rappels{});
        f->startup();
        attendre_visible(tk, f->fenetre());
        return f;
    }

    // Real pointer input through the X server: xdotool runs while this thread serves events.
    void souris(std::vector<std::string> actions) {
        actions.insert(actions.begin(), "xdotool");
        std::atomic<bool> fini = false;
        std::thread fil([&] {
            executer(actions, {{"DISPLAY", ecran->nom()}});
            fini = true;
        });
        while (!fini) tk.attendre(10ms);
        fil.join();
        tk.attendre(50ms);
    }

    const EcranPrive* ecran = &EcranPrive::partage("1920x1080");
    TempHome home;
    ui::tk::Interpreteur tk{ecran->nom()};
    std::filesystem::path fichier = home.state() / "positions.json";
};

}  // namespace

TEST_F(Ecran1920, OpensAtTheTopRightCornerThenWhereStored) {
    ui::Positions vide(fichier);
    auto f = ouvrir(vide);
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{1550, 60, 330, 470}));
    f.reset();

    ecrire_fichier(fichier,
                   R"({"principal": [3000, 100, 330, 470], "_mise_en_page": {"principal": 2}})");
    ui::Positions loin(fichier);
    f = ouvrir(loin);
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{1590, 100, 330, 470}));
}

TEST_F(Ecran1920, AnOldLayoutSizeIsEnlargedOnceThenKept) {
    ecrire_fichier(fichier, R"({"principal": [100, 200, 260, 240]})");
    ui::Positions p(fichier);
    auto f = ouvrir(p);
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{100, 200, 330, 470}));
    tk.eval({"wm", "geometry", f->fenetre().chemin(), "280x300"});
    tk.attendre(50ms);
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
    souris({"mousemove", "1600", "68", "mousedown", "1", "sleep", "0.05", "mousemove", "1500",
            "168", "sleep", "0.05", "mouseup", "1"});
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{1450, 160, 330, 470}));
    EXPECT_EQ(ui::Positions(fichier).get(ui::CLE_POSITION), (ui::Geometrie{1450, 160, 330, 470}));

    std::filesystem::remove(fichier);
    souris({"click", "1"});
    EXPECT_EQ(ui::Positions(fichier).get(ui::CLE_POSITION), (ui::Geometrie{1450, 160, 330, 470}))
        << "a press and release without moving still saves";
}

TEST_F(Ecran1920, ResizingStopsAtTheMinimumAndRepaintsOnceThePointerRests) {
    ui::Positions p(fichier);
    auto f = ouvrir(p);
    auto enfants = [&] { return f->liste().enfants().front().chemin(); };
    Widget poignee;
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
    souris({"mousemove", x, y, "mousedown", "1", "sleep", "0.05", "mousemove",
            std::to_string(std::stoi(x) + 30), std::to_string(std::stoi(y) + 40), "sleep", "0.05"});
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{1550, 60, 360, 510}));
    souris({"mousemove", "100", "100"});
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{1550, 60, 260, 240}));
    auto pendant = enfants();
    tk.attendre(200ms);
    EXPECT_NE(enfants(), pendant) << "repainted 150 ms after the last motion";
    souris({"mouseup", "1"});
    EXPECT_EQ(ui::Positions(fichier).get(ui::CLE_POSITION), (ui::Geometrie{1550, 60, 260, 240}));
}

TEST_F(Ecran1920, AFailedWriteDoesNotUndoTheDrag) {
    ecrire_fichier(home.state() / "fichier", "x");
    ui::Positions p(home.state() / "fichier" / "positions.json");
    auto f = ouvrir(p);
    souris({"mousemove", "1600", "68", "mousedown", "1", "sleep", "0.05", "mousemove", "1590", "78",
            "sleep", "0.05", "mouseup", "1"});
    EXPECT_EQ(geometrie(tk, f->fenetre()), (ui::Geometrie{1540, 70, 330, 470}));
    EXPECT_NO_THROW(f->hide());
    EXPECT_EQ(f->fenetre().winfo("ismapped"), 0);
}

TEST_F(Ecran1920, FocusGoesToTheWrapperWindowOnlyWhenViewable) {
    ui::Positions p(fichier);
    ui::Reglages r;
    r.mode_fenetre = ui::MODE_OVERRIDE;
    auto f = std::make_unique<ui::PinletPrincipal>(tk, p, ui::Rappels{}, r);
    std::map<std::string, std::string> env{{"DISPLAY", ecran->nom()}};
    auto focus_x = [&] { return executer({"xdotool", "getwindowfocus"}, env).out; };
    f->hide();
    tk.traiter_evenements();
    auto avant = focus_x();
    ui::donner_focus(f->saisie());
    EXPECT_EQ(focus_x(), avant) << "hidden: nothing happens";

    f->startup();
    attendre_visible(tk, f->fenetre());
    // The native call alone: focus lands on the wrapper, the X parent of the id Tk reports.
    auto id = std::stoul(tk.eval({"winfo", "id", f->fenetre().chemin()}), nullptr, 16);
    auto arbre = executer({"xwininfo", "-tree", "-id", std::to_string(id)}, env).out;
    auto debut = arbre.find("Parent window id: ");
    ASSERT_NE(debut, std::string::npos) << arbre;
    auto enveloppe = std::stoul(arbre.substr(debut + 18), nullptr, 16);
    EXPECT_TRUE(ui::BibliothequeX11::systeme().donner_focus(tk.affichage_x11(), id));
    EXPECT_EQ(focus_x(), std::to_string(enveloppe) + "\n");

    // The whole routine: typed keys reach the box of the override-redirect window.
    ui::donner_focus(f->saisie());
    tk.attendre(50ms);
    EXPECT_EQ(tk.eval({"focus"}), f->saisie().chemin());
    std::thread frappe([&] { executer({"xdotool", "type", "--delay", "20", "abc"}, env); });
    for (int i = 0; i < 40 && f->saisie().appel({"get", "1.0", "end-1c"}) != "abc"; ++i)
        tk.attendre(25ms);
    frappe.join();
    tk.traiter_evenements();
    EXPECT_EQ(f->saisie().appel({"get", "1.0", "end-1c"}), "abc");
}

TEST(Decoration, ModeAppliedPerRequest) {
    ui::tk::Interpreteur tk;
    struct Cas {
        const char* demande;
        const char* applique;
    };
    for (const auto& c :
         {Cas{"auto", "splash"}, Cas{"splash", "splash"},
          Cas{"overrideredirect", "overrideredirect"}, Cas{"bizarre", "overrideredirect"}}) {
        auto t = Widget(tk, ".").enfant("toplevel");
        EXPECT_EQ(ui::appliquer_sans_decoration(t, c.demande), c.applique) << c.demande;
        EXPECT_EQ(tk.eval({"wm", "overrideredirect", t.chemin()}),
                  std::string(c.applique) == "splash" ? "0" : "1");
        if (std::string(c.applique) == "splash")
            EXPECT_EQ(tk.eval({"wm", "attributes", t.chemin(), "-type"}), "splash");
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
    attendre_visible(tk, f->fenetre());
    const std::string propre = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", ":qova-inexistant", 1);
    auto id = std::stoul(tk.eval({"winfo", "id", f->fenetre().chemin()}), nullptr, 16);
    const bool ok = ui::BibliothequeX11::systeme().donner_focus(tk.affichage_x11(), id);
    ::setenv("DISPLAY", propre.c_str(), 1);
    EXPECT_TRUE(ok);
    auto focus = executer({"xdotool", "getwindowfocus"}, {{"DISPLAY", ecran->nom()}}).out;
    auto arbre =
        executer({"xwininfo", "-tree", "-id", std::to_string(id)}, {{"DISPLAY", ecran->nom()}}).out;
    auto debut = arbre.find("Parent window id: ");
    ASSERT_NE(debut, std::string::npos) << arbre;
    EXPECT_EQ(focus, std::to_string(std::stoul(arbre.substr(debut + 18), nullptr, 16)) + "\n");
}

TEST(Decoration, AMissingX11LibraryIsLookedUpOnce) {
    ui::tk::Interpreteur tk;
    ui::BibliothequeX11 absente("libqova-absente.so.6");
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
    f.startup();
    for (int i = 0; i < 200 && f.fenetre().winfo("viewable") != 1; ++i) tk.attendre(10ms);
    tk.attendre(300ms);
    auto topmost = [&] { return tk.eval({"wm", "attributes", f.fenetre().chemin(), "-topmost"}); };
    EXPECT_EQ(topmost(), "0");
    f.raise_for_alert();
    tk.attendre(300ms);
    EXPECT_EQ(topmost(), "1");
    tk.attendre(1500ms);
    EXPECT_EQ(topmost(), "0");
}
