// The local AI install dialog in a real Tk under the test X server, installing the real
// runtime from a loopback publisher: progress, outcome boxes, later, cancel, a parent that
// goes away, and `apres` called once in every path.
#include "ui/tk_ia_locale.h"

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include "ai/ia_locale.h"
#include "app/suivi_fils.h"
#include "i18n/traduction.h"
#include "pilotage.h"
#include "support/editeur_ia.h"
#include "support/temp_home.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

namespace qova::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
// Bytes, the unit of `editeur.limite`, which holds the publisher back in the tests below.
constexpr std::uint64_t MIO = 1024 * 1024;

TEST(PourcentIA, WholeNumbersWithinZeroAndAHundredWithoutOverflow) {
    const std::uint64_t max = UINT64_MAX;
    // A zero total gives 0 instead of dividing by zero, more read than expected stays at 100, and
    // fractions are dropped: 2 of 3 is 66. The `max` rows catch a plain `lu * 100`, which wraps in
    // 64 bits; half of `max`, rounded down, falls just short of 50 and so gives 49.
    const std::vector<std::tuple<std::uint64_t, std::uint64_t, int>> cas = {
        {0, 0, 0},   {5, 0, 0},       {1, 3, 33},         {2, 3, 66},   {3, 3, 100},
        {4, 3, 100}, {max, max, 100}, {max / 2, max, 49}, {max, 1, 100}};
    for (const auto& [lu, total, attendu] : cas)
        EXPECT_EQ(pourcent(lu, total), attendu) << lu << "/" << total;
}

class DialogueIA : public ::testing::Test {
  protected:
    void SetUp() override {
        i18n::definir_langue("fr");
        parent = tk::Widget(tk, ".").enfant("toplevel");
        ASSERT_TRUE(test::visible(tk, parent));
    }
    void TearDown() override {
        // The worker holds the runtime: it must have ended before the test's objects go.
        EXPECT_TRUE(test::attendre_tk(tk, [&] { return !en_cours; }));
    }

    // Builds the installer on first use, so a test that changes `sources` must do it before its
    // first call; a later call in the same test opens a new dialog on the same installer.
    void ouvrir() {
        if (!locale) locale = std::make_unique<ai::IALocale>(home.data(), sources);
        const OffreIALocale offre{ai::IALocale::MODELE_NOM,
                                  ai::IALocale::TAILLE_TOTALE_GO,
                                  ai::IALocale::RAM_RECOMMANDEE_GO,
                                  ai::IALocale::DISQUE_GO,
                                  ai::IALocale::MODELE_LICENCE,
                                  ai::IALocale::MOTEUR_LICENCE,
                                  ai::IALocale::SOURCE,
                                  locale->delai_telechargement()};
        proposer_ia_locale(
            parent, offre,
            [this](const ProgressionInstallation& p, const std::function<bool()>& a) {
                // Set inside the job, not when it is launched, so a test that waits for the end
                // must first have seen the flag go up. `Fin` lowers it whether `installer` returns
                // or throws; otherwise a failed installation would leave TearDown waiting.
                en_cours = true;
                struct Fin {
                    std::atomic<bool>& drapeau;
                    ~Fin() { drapeau = false; }
                } fin{en_cours};
                locale->installer(p, a);
            },
            [this](std::function<void()> t) { travaux.lancer("installation-ia", std::move(t)); },
            [this](bool ok) { resultats.push_back(ok); });
        const auto enfants = parent.enfants();
        ASSERT_FALSE(enfants.empty());
        // The dialog was created last under `parent`, so it is taken from the end of the children.
        fenetre = enfants.back();
        ASSERT_TRUE(test::visible(tk, fenetre));
    }

    // A real click in the middle of `w`.
    void cliquer(const tk::Widget& w) {
        // Screen coordinates: a button at rootx 300 that is 80 wide is clicked at x = 340. The
        // widget must already be on screen.
        ASSERT_TRUE(test::xdotool(
            tk, {"mousemove", std::to_string(w.winfo("rootx") + w.winfo("width") / 2),
                 std::to_string(w.winfo("rooty") + w.winfo("height") / 2), "click", "1"}));
    }

    // Every widget of the dialog of class `classe`, depth first.
    std::vector<tk::Widget> widgets(const std::string& classe, const tk::Widget& depuis = {}) {
        std::vector<tk::Widget> trouves;
        // An empty `depuis` stands for the dialog itself; the recursion passes a real widget. A
        // match is stored before its own descendants, and `statut` relies on that order for its
        // index.
        for (const auto& w : (depuis ? depuis : fenetre).enfants()) {
            if (w.classe() == classe) trouves.push_back(w);
            for (const auto& s : widgets(classe, w)) trouves.push_back(s);
        }
        return trouves;
    }
    tk::Widget bouton(const std::string& cle) {
        for (const auto& b : widgets("TButton"))
            if (b.option("-text") == i18n::t(cle)) return b;
        // ASSERT macros need a function returning void, so the failure is recorded here and an
        // empty widget is returned.
        ADD_FAILURE() << "pas de bouton " << cle;
        return {};
    }
    // The status line is the tenth label, the one still empty at the end of the list in
    // ShowsWhatWillBeInstalledAndLaterDownloadsNothing. A label added before it shifts this index.
    std::string statut() { return widgets("Label").at(9).option("-text"); }
    int barre() { return std::stoi(widgets("TProgressbar").at(0).option("-value")); }

    // Answers the next message box with its button once it shows; its text goes to `boite`.
    void repondre_boite() {
        // A message box waits in its own event loop, so this must be armed before the box can
        // open. The timer looks under both the parent and the root window, and rearms itself every
        // 20 ms until one exists.
        tk.apres(20, [this] {
            for (const std::string& w :
                 {parent.chemin() + ".__tk__messagebox", std::string(".__tk__messagebox")}) {
                if (tk.eval({"winfo", "exists", w}) != "1") continue;
                // Read before the button is invoked, since the answer closes the box.
                boite = tk.eval({w + ".msg", "cget", "-text"});
                tk.eval({w + ".ok", "invoke"});
                return;
            }
            repondre_boite();
        });
    }

    // Members are built in this order and destroyed in reverse: `sources` needs `editeur`, and the
    // widgets go before `tk`.
    test::TempHome home;
    app::SuiviFils travaux;
    tk::Interpreteur tk;
    tk::Widget parent, fenetre;
    test::EditeurIA editeur;
    ai::SourcesIALocale sources = editeur.sources(test::port_ferme());
    std::unique_ptr<ai::IALocale> locale;
    // Atomic because the job writes it while the test's wait loop reads it.
    std::atomic<bool> en_cours = false;
    // One entry for each call of the result callback, so comparing with a one-element vector
    // checks both the answer and that it came once.
    std::vector<bool> resultats;
    std::string boite;
};

// Opened from the settings window as from the memo: centred over it, and Escape means later.
TEST_F(DialogueIA, OpensCentredOverItsParentAndEscapeMeansLater) {
    tk.eval({"wm", "geometry", parent.chemin(), "500x400+300+200"});
    // The dialog is centred on the parent's real size, so the new geometry must have taken effect
    // before it opens.
    ASSERT_TRUE(test::attendre_tk(tk, [&] { return parent.winfo("width") == 500; }));
    ouvrir();
    // Tk reports a width of 1 until a window has been laid out.
    ASSERT_TRUE(test::attendre_tk(tk, [&] { return fenetre.winfo("width") > 1; }));
    auto centre = [](const tk::Widget& w, const char* debut, const char* taille) {
        return w.winfo(debut) + w.winfo(taille) / 2;
    };
    EXPECT_NEAR(centre(fenetre, "rootx", "width"), centre(parent, "rootx", "width"), 20);
    EXPECT_NEAR(centre(fenetre, "rooty", "height"), centre(parent, "rooty", "height"), 40);
    // Tk sends key events to the window with the focus, so Escape needs it here first.
    tk.eval({"focus", "-force", fenetre.chemin()});
    tk.eval({"event", "generate", fenetre.chemin(), "<Escape>"});
    EXPECT_TRUE(test::attendre_tk(tk, [&] { return !fenetre.existe(); }));
    // Leaves time for a second, unwanted callback to arrive before the count is checked.
    tk.attendre(100ms);
    EXPECT_EQ(resultats, std::vector<bool>{false});
}

TEST_F(DialogueIA, ShowsWhatWillBeInstalledAndLaterDownloadsNothing) {
    ouvrir();
    std::vector<std::string> textes;
    for (const auto& l : widgets("Label")) textes.push_back(l.option("-text"));
    EXPECT_EQ(textes, (std::vector<std::string>{
                          "IA locale", i18n::t("ialoc.intro"),
                          "Modèle : Qwen2.5 1.5B Instruct (Q4_K_M)", "Téléchargement : 1,1 Go",
                          // The engine's cap, 512 MiB at 32 KiB/s, outlasts this small model.
                          "Abandon si un fichier n'est pas reçu en 4 h 38 min",
                          "Mémoire conseillée : 4 Go", "Place sur le disque : 1,2 Go",
                          "Licences : modèle Apache-2.0, moteur llama.cpp (MIT)",
                          std::string("Source : ") + ai::IALocale::SOURCE, ""}));
    EXPECT_EQ(tk.eval({"wm", "title", fenetre.chemin()}), "IA locale");
    EXPECT_EQ(widgets("TProgressbar").at(0).option("-maximum"), "100");
    cliquer(bouton("ialoc.plus_tard"));
    EXPECT_TRUE(test::attendre_tk(tk, [&] { return !fenetre.existe(); }));
    tk.attendre(100ms);
    EXPECT_EQ(resultats, std::vector<bool>{false});
    EXPECT_TRUE(editeur.serveur().requetes().empty());
}

TEST_F(DialogueIA, InstallsShowingEachStepsProgressThenSaysSoAndCallsBackOnce) {
    editeur.limite = MIO;  // the model stops after its first block until released
    ouvrir();
    cliquer(bouton("ialoc.installer"));
    // The button keeps its text while disabled, so it is still found by it.
    EXPECT_EQ(bouton("ialoc.installer").option("-state"), "disabled");
    ASSERT_TRUE(test::attendre_tk(tk, [&] {
        return statut() == "Téléchargement (modèle) : 1 / 3 Mo";
    })) << statut();
    // 1 of 3 is 33.3, cut to 33.
    EXPECT_EQ(barre(), 33);
    EXPECT_TRUE(resultats.empty());
    // Armed before the publisher is released, because the success box may open at any moment after
    // that.
    repondre_boite();
    editeur.limite = UINT64_MAX;
    ASSERT_TRUE(test::attendre_tk(tk, [&] { return !resultats.empty(); }));
    EXPECT_EQ(boite, "L'IA locale est installée et prête.");
    EXPECT_FALSE(fenetre.existe());
    EXPECT_TRUE(locale->installee());
    tk.attendre(100ms);
    EXPECT_EQ(resultats, std::vector<bool>{true});
}

TEST_F(DialogueIA, AFailedInstallationShowsItsReasonAndCallsBackFalseOnce) {
    // Well formed, 64 hexadecimal digits, but not the engine's digest, so the download completes
    // and the check then fails.
    sources.moteur_sha256 = std::string(64, 'b');
    ouvrir();
    repondre_boite();
    cliquer(bouton("ialoc.installer"));
    ASSERT_TRUE(test::attendre_tk(tk, [&] { return !resultats.empty(); }));
    EXPECT_EQ(boite,
              "L'installation a échoué : Le fichier téléchargé est abîmé (empreinte inattendue).");
    EXPECT_FALSE(fenetre.existe());
    EXPECT_EQ(resultats, std::vector<bool>{false});
}

// Later during the download, or the parent window destroyed: the answer comes at once, the
// download stops at its next block and leaves no file, and the worker's own end adds nothing.
TEST_F(DialogueIA, StoppedDuringTheDownloadByLaterOrByItsParentGoingAway) {
    // Destroying the parent comes second, as no dialog could be opened over it afterwards.
    for (const bool par_parent : {false, true}) {
        SCOPED_TRACE(par_parent ? "parent détruit" : "plus tard");
        resultats.clear();
        // Holds the publisher back so that the installation cannot finish before it is stopped.
        editeur.limite = 0;
        ouvrir();
        cliquer(bouton("ialoc.installer"));
        // `en_cours` is false before the job starts too; without this wait, the one for its end
        // could pass at once.
        ASSERT_TRUE(test::attendre_tk(tk, [&] { return en_cours.load(); }));
        if (par_parent)
            parent.detruire();
        else
            cliquer(bouton("ialoc.plus_tard"));
        tk.traiter_evenements();
        // Checked while the publisher is still held, which shows that the answer does not wait for
        // the worker.
        EXPECT_EQ(resultats, std::vector<bool>{false});
        // Lets data flow again so that the worker reaches its next block, sees the cancellation
        // and ends.
        editeur.limite = UINT64_MAX;
        ASSERT_TRUE(test::attendre_tk(tk, [&] { return !en_cours; }));
        tk.attendre(100ms);
        EXPECT_EQ(resultats, std::vector<bool>{false});
        EXPECT_FALSE(fs::exists(locale->moteur_dir));
        for (const auto& f : fs::directory_iterator(locale->dossier))
            EXPECT_FALSE(f.path().filename().string().starts_with("voro-ia-")) << f.path();
    }
}

}  // namespace
}  // namespace qova::ui
