// The tray icon of the real program, seen from a test StatusNotifierWatcher on the private
// session bus and driven through its menu's D-Bus interface, as a desktop's panel does.
#include <regex>

#include "memo_fixture.h"

namespace qova::test {
namespace {

// One menu entry as the item publishes it: its id and its label ("-" for a separator).
struct Entree {
    // The id is the number GetLayout gives the entry; choisir() sends it back in its Event call.
    int id;
    // "?" stands for an entry that has neither a label nor a separator type, so it shows up as a
    // mismatch when the labels are compared.
    std::string libelle;
};

// Runs the program against a test watcher and plays the panel's part through gdbus. A test that
// wants the icon calls avec_watcher() first, then fills item_ with the bus name the watcher
// recorded; menu(), entrees() and choisir() need that name as their destination.
class Zone : public Memo {
  protected:
    // Starts the test watcher, then the program again so that it finds it.
    void avec_watcher() {
        const std::string sortie = (home_.root() / "watcher.txt").string();
        watcher_ = std::make_unique<Enfant>(
            std::vector<std::string>{"/usr/bin/python3",
                                     std::string(dossier_source()) + "/tests/e2e/watcher_sni.py",
                                     inscrits().string()},
            std::map<std::string, std::string>{}, std::vector<Redirection>{{1, -1, sortie}});
        // The watcher's output has to begin with "pret" before the program is restarted; otherwise
        // the program could look for a watcher that is not on the bus yet.
        ASSERT_TRUE(attendre_que([&] { return lire_fichier(sortie).find("pret") == 0; }))
            << "the test watcher did not start";
        arreter();
        relancer();
    }

    fs::path inscrits() const { return home_.root() / "inscrits.txt"; }

    // Runs one com.canonical.dbusmenu method on the item through gdbus. The arguments are written
    // in GVariant text form, and the caller gets the status and both outputs to judge.
    Resultat menu(const std::string& methode, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"gdbus",    "call",     "--session",
                                      "--dest",   item_,      "--object-path",
                                      "/MenuBar", "--method", "com.canonical.dbusmenu." + methode};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return executer(argv);
    }

    std::vector<Entree> entrees() {
        // Asks for the tree from the root (0), at unlimited depth (-1), with all properties (empty
        // list). The "--" keeps gdbus from reading -1 as an option.
        const std::string texte = menu("GetLayout", {"--", "0", "-1", "[]"}).out;
        // Matches only entries without children: "(4, {'label': <'Quitter'>}, @av [])" gives id 4
        // and its properties, while the root, whose child list is not empty, is passed over.
        static const std::regex element(R"(\((\d+), \{([^}]*)\}, @av \[\]\))");
        static const std::regex libelle(R"('label': <'([^']*)'>)");
        std::vector<Entree> out;
        for (std::sregex_iterator it(texte.begin(), texte.end(), element), fin; it != fin; ++it) {
            const std::string props = (*it)[2];
            std::smatch m;
            out.push_back({std::stoi((*it)[1]),
                           std::regex_search(props, m, libelle)
                               ? m[1].str()
                               : (props.find("separator") != std::string::npos ? "-" : "?")});
        }
        return out;
    }

    // Clicks the entry labelled `libelle` through the menu's interface.
    void choisir(const std::string& libelle) {
        // The layout is read again for each click, so the id belongs to the menu as it is now.
        for (const Entree& e : entrees())
            if (e.libelle == libelle) {
                // Event takes the id, the event name, a variant of data and a timestamp; "<0>" is
                // a variant holding 0, a filler like the final 0.
                const auto r = menu("Event", {std::to_string(e.id), "clicked", "<0>", "0"});
                ASSERT_EQ(r.status, 0) << r.err;
                return;
            }
        FAIL() << "no menu entry " << libelle;
    }

    std::unique_ptr<Enfant> watcher_;
    std::string item_;
};

TEST_F(Zone, TheItemRegistersAndItsMenuDrivesTheProgram) {
    avec_watcher();
    // The item registers some time after the start, so the file is polled until its first line is
    // not empty. That line stays in item_ for the menu calls below.
    ASSERT_TRUE(attendre_que([&] {
        item_ = lire_fichier(inscrits());
        item_ = item_.substr(0, item_.find('\n'));
        return !item_.empty();
    })) << "the item never registered";
    EXPECT_NE(lire_fichier(journal()).find("zone de notification : statusnotifier"),
              std::string::npos);

    std::vector<std::string> libelles;
    for (const Entree& e : entrees()) libelles.push_back(e.libelle);
    const std::vector<std::string> attendus{texte_fr("tray.afficher"),
                                            texte_fr("tray.masquer"),
                                            texte_fr("tray.nouveau"),
                                            texte_fr("tray.parametres"),
                                            "-",
                                            texte_fr("tray.site"),
                                            texte_fr("tray.apropos"),
                                            "-",
                                            texte_fr("tray.quitter")};
    // The whole list is compared, so order and both separators count as well as the labels.
    EXPECT_EQ(libelles, attendus);

    // Hiding goes first: showing a window that is already visible would prove nothing.
    choisir(texte_fr("tray.masquer"));
    EXPECT_TRUE(attendre_que([&] { return !fenetre_visible(); })) << "not hidden";
    choisir(texte_fr("tray.afficher"));
    EXPECT_TRUE(attendre_que([&] { return fenetre_visible(); })) << "not shown again";
    choisir(texte_fr("tray.parametres"));
    EXPECT_TRUE(attendre_widget(avec_app(texte_fr("param.autostart")))) << "no settings window";

    choisir(texte_fr("tray.quitter"));
    // The entry must end the process by itself with status 0; nothing here calls arreter().
    ASSERT_EQ(programme_->attendre(20s), 0) << "the quit entry did not end the program";
    programme_.reset();
    const std::string log = lire_fichier(journal());
    EXPECT_NE(log.find("quitter (demandé par l'utilisateur)"), std::string::npos) << log;
    EXPECT_NE(log.rfind("fermeture propre"), std::string::npos);
    EXPECT_FALSE(fs::exists(fichier_pid()));
}

// Without a watcher the icon is given up with a warning; without a session bus there is no
// icon at all. Either way the program works.
TEST_F(Zone, WithoutWatcherOrBusTheProgramRunsWithoutIcon) {
    EXPECT_TRUE(attendre_que([&] {
        return lire_fichier(journal()).find("zone de notification indisponible") !=
               std::string::npos;
    }));
    arreter();
    // With the old log gone, the line awaited below can only come from the second run.
    fs::remove(journal());
    // No bus listens at this path, which the test never creates.
    env_["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home_.root() / "pas-de-bus").string();
    relancer();
    EXPECT_TRUE(attendre_que([&] {
        return lire_fichier(journal()).find("zone de notification : aucun") != std::string::npos;
    }));
    // With no icon to click, the command line does the hiding and shows that the program still
    // answers.
    ASSERT_EQ(cli({"masquer"}).status, 0);
    EXPECT_TRUE(attendre_que([&] { return !fenetre_visible(); }));
}

}  // namespace
}  // namespace qova::test
