// The settings window's frame and its General, Language and About tabs on a real Tk.
#include <climits>
#include <thread>

#include "core/branding.h"
#include "parametres_fixture.h"
#include "platform/secrets/secrets.h"
#include "ui/formulaire.h"

namespace qova::test {
namespace {

using Onglet = ui::FenetreParametres::Onglet;

// The default stands in for an empty or zero entry before the minimum applies: "0" with default 15
// and minimum 5 gives 15, while "3" is raised to 5. A negative entry is not taken as zero, so "-5"
// with default 10 gives the minimum 1.
TEST(FormulaireTest, NumbersTypedInAFormAreClampedAndKeptWhenValid) {
    struct Cas {
        const char* tape;
        int defaut, minimum, attendu;
    };
    const Cas cas[] = {
        // Re-appearance minutes: 0 or nothing means 10, at least 1, beyond the box kept.
        {"0", 10, 1, 10},
        {"-5", 10, 1, 1},
        {"500", 10, 1, 500},
        {"", 10, 1, 10},
        {" 25 ", 10, 1, 25},
        // Dictation durations: 0 means 15, at least 5.
        {"0", 15, 5, 15},
        {"3", 15, 5, 5},
        {"90", 15, 5, 90},
        // Beyond int: the largest int, so that no later arithmetic overflows.
        {"99999999999", 10, 1, INT_MAX},
        {"99999999999999999999999", 10, 1, INT_MAX},
        {"-99999999999999999999999", 10, 1, 1},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ui::entier_formulaire(c.tape, c.defaut, c.minimum), c.attendu) << c.tape;
    // The whole text must be a number: "12abc" throws instead of giving 12, and "1.5" is not cut
    // down to 1.
    for (const char* faux : {"abc", "12abc", "1.5", "--3"})
        EXPECT_THROW(ui::entier_formulaire(faux, 10, 1), std::invalid_argument) << faux;
}

TEST_F(ParametresTest, TheGeneralTabShowsTheFileAndSavesOnlyItsOwnKey) {
    ecrire_config(R"({"langue": "fr", "ui": {"reapparition_minutes": 25, "largeur": 400}})");
    auto& f = ouvrir();
    EXPECT_EQ(valeur(f.champs().reapparition), "25");
    // The -variable option gives the name of the Tcl variable behind the box, and "set" with that
    // name alone reads it.
    EXPECT_EQ(tk.eval({"set", f.champs().autostart.option("-variable")}), "0");

    // Something else saves while the window is open: its change survives the tab's save.
    ecrire_config(R"({"langue": "es", "ui": {"reapparition_minutes": 25, "largeur": 400}})");
    // The label is empty before the click, so the text found after it can only come from this
    // save.
    EXPECT_EQ(texte(f.champs().resultat_general), "");
    saisir(f.champs().reapparition, "500");
    invoquer(f.champs().enregistrer_general);
    EXPECT_EQ(texte(f.champs().resultat_general), i18n::t("param.enregistre")) << "said as saved";
    EXPECT_EQ(config()["ui"]["reapparition_minutes"], 500);
    EXPECT_EQ(config()["ui"]["largeur"], 400);
    // "es" was written after the window had read "fr", so the save has to start from the file as
    // it is now, not from the copy read at opening.
    EXPECT_EQ(config()["langue"], "es");
    EXPECT_EQ(rechargements, 1);

    // Through the window, the same clamping as the table above.
    for (const auto& [tape, stocke] : {std::pair{"0", 10}, {"-5", 1}}) {
        saisir(f.champs().reapparition, tape);
        invoquer(f.champs().enregistrer_general);
        EXPECT_EQ(config()["ui"]["reapparition_minutes"], stocke) << tape;
    }
    // Not a whole number: the handler fails and nothing is stored.
    saisir(f.champs().reapparition, "dix");
    // The widget's own invoke command is called here so that the handler's failure comes back to
    // the test as a Tk error.
    EXPECT_THROW(f.champs().enregistrer_general.appel({"invoke"}), ui::tk::ErreurTk);
    EXPECT_EQ(config()["ui"]["reapparition_minutes"], 1);
    // One reload for the save of 500 and two for the clamped values make 3, so the refused entry
    // caused none.
    EXPECT_EQ(rechargements, 3);
}

// How ringing reminders reach the user: read from the file, saved with the tab's button.
TEST_F(ParametresTest, TheGeneralTabSetsTheNotificationTheSoundAndTheLateLimit) {
    ecrire_config(R"({"alertes": {"son": false, "retard_max_heures": 3}})");
    auto& f = ouvrir();
    auto coche = [&](const ui::tk::Widget& c) { return tk.eval({"set", c.option("-variable")}); };
    EXPECT_EQ(coche(f.champs().notification), "1") << "on by default";
    EXPECT_EQ(coche(f.champs().son), "0");
    EXPECT_EQ(valeur(f.champs().retard_max), "3");

    // Invoking a checkbutton flips its variable: the notification goes from its default 1 to 0 and
    // the sound from 0 to 1. The file is checked only after the save button.
    f.champs().notification.appel({"invoke"});
    f.champs().son.appel({"invoke"});
    saisir(f.champs().retard_max, "0");
    invoquer(f.champs().enregistrer_general);
    EXPECT_EQ(config()["alertes"]["notification"], false);
    EXPECT_EQ(config()["alertes"]["son"], true);
    // Zero is a value of its own here, whereas in the re-appearance field of the same tab it turns
    // into the default 10.
    EXPECT_EQ(config()["alertes"]["retard_max_heures"], 0) << "0 keeps every late reminder";
}

TEST_F(ParametresTest, TheStartAtLoginBoxShowsTheRealStateAndActsAtOnce) {
    // Start at login is turned on before the window opens and no config.json exists, so the "1"
    // read below has to come from the system's state.
    plate->activer_demarrage_auto(true, "ancienne");
    auto& f = ouvrir();
    const auto variable = f.champs().autostart.option("-variable");
    EXPECT_EQ(tk.eval({"set", variable}), "1");

    // The first click turns the box off and removes the file, the second turns it on and writes
    // the file again. Neither waits for the save button.
    invoquer(f.champs().autostart);
    EXPECT_FALSE(fs::exists(fichier_autostart()));
    invoquer(f.champs().autostart);
    // The program's path holds a space, so the Exec line must quote it. The newline in the
    // searched text also checks that nothing follows "run".
    EXPECT_NE(lire_fichier(fichier_autostart()).find("Exec=\"/opt/qova memo/qova-memo\" run\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(fichier_config())) << "nothing goes to config.json";

    // The system refuses: the box goes back to the real state, the error reaches the handler.
    fs::remove_all(fichier_autostart().parent_path());
    // A plain file standing where the folder should be makes writing the entry fail whatever
    // rights the test runs with.
    ecrire_fichier(fichier_autostart().parent_path(), "not a folder");
    // The entry was deleted behind the window's back, so the variable still says 1. Setting it to
    // 0 makes the next invoke a request to turn start at login on.
    tk.eval({"set", variable, "0"});
    EXPECT_THROW(f.champs().autostart.appel({"invoke"}), ui::tk::ErreurTk);
    // Invoke sets the variable to 1 before the handler runs, so reading 0 shows that the handler
    // put it back after the failure.
    EXPECT_EQ(tk.eval({"set", variable}), "0");
}

TEST_F(ParametresTest, OneWindowAtATimeRaisedWhenOpenedAgain) {
    auto& premiere = ouvrir();
    // The path is copied now because it is compared again after this window has been destroyed.
    const auto chemin = premiere.fenetre().chemin();
    auto& seconde = ouvrir();
    EXPECT_EQ(&premiere, &seconde);
    EXPECT_EQ(seconde.fenetre().chemin(), chemin);
    int toplevels = 0;
    for (const auto& w : ui::tk::Widget(tk, ".").enfants()) toplevels += w.classe() == "Toplevel";
    EXPECT_EQ(toplevels, 1);

    // Closed by the user with Escape: the next opening makes a new one.
    tk.eval({"focus", "-force", premiere.fenetre().chemin()});
    // Tk sends key events to the focus window, hence the forced focus just before.
    tk.eval({"event", "generate", premiere.fenetre().chemin(), "<Escape>"});
    ASSERT_TRUE(attendre_tk(tk, [&] { return !premiere.existe(); })) << "Escape closes it";
    auto& nouvelle = ouvrir();
    EXPECT_NE(nouvelle.fenetre().chemin(), chemin);
}

// Choosing the key store may wait seconds on the keyring: the window opens without choosing
// it, says it is checking, and shows where keys live once another thread has chosen.
TEST_F(ParametresTest, OpeningNeverWaitsOnTheKeyringAndSaysCheckingUntilTheStoreIsChosen) {
    ecrire_config(R"({"ai": {"provider": "openai"}})");
    // If the store were already chosen here, the "checking" texts and the null check after opening
    // would prove nothing.
    ASSERT_EQ(plate->secret_store_choisi(), nullptr);
    auto& f = ouvrir();
    EXPECT_EQ(plate->secret_store_choisi(), nullptr) << "the window chose the store itself";
    const std::string verification = i18n::t("ia.coffre_verification");
    EXPECT_EQ(texte(f.champs().coffre), verification);
    EXPECT_EQ(texte(f.champs().etat_cle), verification);

    // The join means the choice is over before the wait starts, so the wait below covers only the
    // time the window takes to notice it.
    std::thread([p = plate.get()] { p->secret_store(); }).join();
    ASSERT_TRUE(attendre_tk(tk, [&] { return texte(f.champs().coffre) != verification; }));
    const auto& choisi = *plate->secret_store_choisi();
    // Which store is chosen depends on the machine running the test, so the expected text is built
    // from the store itself.
    EXPECT_EQ(texte(f.champs().coffre),
              choisi.sur() ? i18n::t("ia.coffre_systeme", {{"systeme", choisi.systeme()}})
                           : i18n::t("ia.coffre_fichiers"));
    EXPECT_EQ(texte(f.champs().etat_cle), i18n::t("ia.cle_absente"));
}

TEST_F(ParametresTest, ChoosingALanguageSavesItAndReopensTheWindowInItInPlace) {
    ecrire_config(R"({"langue": "fr", "ui": {"reapparition_minutes": 7}})");
    auto& f = ouvrir();
    tk.eval({"wm", "geometry", f.fenetre().chemin(), "+220+140"});
    // The window manager moves the window in its own time. The position is read once the move has
    // happened, and that reading is the reference for the reopened window.
    ASSERT_TRUE(attendre_tk(tk, [&] { return f.fenetre().winfo("rootx") >= 220; }));
    const auto x = f.fenetre().winfo("rootx"), y = f.fenetre().winfo("rooty");
    // This copy keeps the old window's handle, since f.fenetre() gives the new one after the
    // language change.
    const auto ancienne = f.fenetre();
    f.selectionner(Onglet::langue);

    invoquer(f.champs().langues.at("en"));
    EXPECT_EQ(config()["langue"], "en");
    EXPECT_EQ(config()["ui"]["reapparition_minutes"], 7);
    EXPECT_EQ(i18n::langue_courante(), "en");
    EXPECT_EQ(rechargements, 1);
    ASSERT_TRUE(attendre_tk(tk, [&] { return !ancienne.existe() && f.existe(); }));
    ASSERT_TRUE(visible(tk, f.fenetre()));
    EXPECT_EQ(tk.eval({"wm", "title", f.fenetre().chemin()}), "QOVA Zozo settings");
    EXPECT_EQ(f.onglets().appel({"index", "current"}), "1") << "stays on the Language tab";
    EXPECT_TRUE(attendre_tk(
        tk, [&] { return f.fenetre().winfo("rootx") == x && f.fenetre().winfo("rooty") == y; }))
        << "moved from " << x << "," << y;
    EXPECT_EQ(tk.eval({"set", f.champs().langues.at("en").option("-variable")}), "en");
}

TEST_F(ParametresTest, TheAboutTabShowsTheRealFoldersAndItsLinksOpenTheSite) {
    auto& f = ouvrir();
    f.selectionner(Onglet::apropos);
    // "select" without an argument returns the path of the pane now shown, here the About tab.
    const auto onglet = ui::tk::Widget(tk, f.onglets().appel({"select"}));
    EXPECT_TRUE(montre(onglet, "QOVA Zozo 0.5.1"));
    EXPECT_TRUE(montre(onglet, "Données : " + plate->data_dir().string()));
    EXPECT_TRUE(montre(onglet, "Configuration : " + fichier_config().string()));
    const std::string site = "QOVA-TECH — site web";
    ASSERT_TRUE(montre(onglet, site));
    for (const auto& w : onglet.enfants())
        if (texte(w) == site) {
            ASSERT_TRUE(visible(tk, w));
            tk.eval({"event", "generate", w.chemin(), "<Button-1>"});
        }
    tk.traiter_evenements();
    // The whole list is compared, so one click must open exactly one address.
    EXPECT_EQ(ouverts, std::vector<std::string>{std::string(core::PUBLISHER_URL)});
}

}  // namespace
}  // namespace qova::test
