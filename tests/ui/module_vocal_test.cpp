#include <atomic>
#include <filesystem>
#include <thread>

#include "ai/serveur.h"
#include "fenetre_fixture.h"
#include "i18n/erreurs.h"
#include "i18n/traduction.h"
#include "speech/erreurs.h"
#include "speech/modele.h"
#include "support/archives_essai.h"
#include "ui/module_vocal.h"

namespace qova::test {
namespace {

namespace fs = std::filesystem;

// The consent and progress dialog over the real download from a loopback site. Tk's message
// boxes are answered from a timer, since they wait in a loop of their own. Every wait has an
// end: the site's slow answer stops with the test, and the workers are waited for.
class ModuleVocal : public FenetreTest {
  protected:
    void SetUp() override {
        FenetreTest::SetUp();
        serveur.route("GET", "/bon.zip",
                      [this](const auto&, auto& r) { r.set_content(archive, "application/zip"); });
        // Two blocks, then a pause until the test ends.
        serveur.route("GET", "/lent.zip", [this](const auto&, auto& r) {
            auto envoye = std::make_shared<std::size_t>(0);
            r.set_chunked_content_provider(
                "application/zip", [this, envoye](std::size_t, httplib::DataSink& s) {
                    static const std::string morceau(64 * 1024, 'z');
                    if (*envoye < 2 * 1024 * 1024) {
                        *envoye += morceau.size();
                        return s.write(morceau.data(), morceau.size());
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    return !fini.load();
                });
        });
        serveur.demarrer();
    }
    void TearDown() override {
        fini = true;
        EXPECT_TRUE(attendre_tk(
            tk, [&] { return travaux == 0; }, std::chrono::seconds(60)))
            << "a download worker did not end";
        for (auto& fil : fils) fil.join();
        serveur.arreter();
    }

    // Answers the next message box with its button `bouton` once it shows; notes its text.
    // Gives up after a minute, so that a box that never shows ends the test.
    void repondre(const std::string& bouton, int essais = 1200) {
        tk.apres(50, [this, bouton, essais] {
            if (tk.eval({"winfo", "exists", ".__tk__messagebox"}) != "1") {
                if (essais > 0) return repondre(bouton, essais - 1);
                ADD_FAILURE() << "no message box to answer " << bouton;
                return;
            }
            messages.push_back(tk.eval({".__tk__messagebox.msg", "cget", "-text"}));
            tk.eval({".__tk__messagebox." + bouton, "invoke"});
        });
    }

    // Opens the dialog on `url`, its digest pinned or not; `apres` records its one call.
    void proposer(const std::string& url, bool epinglee = true) {
        ui::proposer_module_vocal(
            ui::tk::Widget(tk, "."), epinglee,
            [this, url](const auto& progres, const auto& annuler) {
                using Genre = ui::IssueModele::Genre;
                try {
                    speech::telecharger_modele(data, progres, url, sha256_hex(archive), annuler);
                    return ui::IssueModele{Genre::installe, {}};
                } catch (const speech::TelechargementAnnule&) {
                    return ui::IssueModele{Genre::annule, {}};
                } catch (const std::exception& e) {
                    return ui::IssueModele{Genre::echec, i18n::texte_erreur(e)};
                }
            },
            [this](std::string, std::function<void()> travail) {
                ++travaux;
                fils.emplace_back([this, travail] {
                    travail();
                    --travaux;
                });
            },
            [this](bool ok) { issues.push_back(ok); });
    }

    std::optional<ui::tk::Widget> fenetre_progres() {
        for (const auto& nom : ui::tk::elements(tk, tk.eval({"winfo", "children", "."})))
            if (tk.eval({"wm", "title", nom}).ends_with("module vocal"))
                return ui::tk::Widget(tk, nom);
        return std::nullopt;
    }

    // The first widget of class `classe` under `w`.
    ui::tk::Widget sous(const ui::tk::Widget& w, const std::string& classe) {
        for (const auto& enfant : w.enfants()) {
            if (enfant.classe() == classe) return enfant;
            if (auto trouve = sous(enfant, classe)) return trouve;
        }
        return {};
    }

    TempHome maison;
    const fs::path data = maison.data();
    ServeurLocal serveur;
    std::string archive =
        archive_zip({{std::string(speech::MODELE_NOM) + "/README", std::string(5000, 'x')}});
    std::atomic<bool> fini = false;
    std::atomic<int> travaux = 0;
    std::vector<std::thread> fils;
    std::vector<std::string> messages;
    std::vector<bool> issues;
};

TEST_F(ModuleVocal, NonNeTelechargeRien) {
    repondre("no");
    proposer(serveur.url("/bon.zip"));
    EXPECT_EQ(issues, std::vector<bool>{false});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("41"), std::string::npos) << messages[0];
    const std::string sans_empreinte = i18n::t("modele.sans_empreinte");
    EXPECT_EQ(messages[0].find(sans_empreinte), std::string::npos) << messages[0];
    // Without a pinned digest the question says so before the user agrees.
    repondre("no");
    proposer(serveur.url("/bon.zip"), false);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find(sans_empreinte), std::string::npos) << messages[1];
    EXPECT_EQ(issues, (std::vector<bool>{false, false}));
    EXPECT_TRUE(serveur.requetes().empty());
    EXPECT_FALSE(fenetre_progres());
}

TEST_F(ModuleVocal, OuiInstalleEtFermeLaFenetre) {
    repondre("yes");
    proposer(serveur.url("/bon.zip"));
    EXPECT_TRUE(fenetre_progres());
    ASSERT_TRUE(attendre_tk(tk, [&] { return !issues.empty(); }));
    EXPECT_EQ(issues, std::vector<bool>{true});
    EXPECT_TRUE(speech::modele_present(data));
    EXPECT_FALSE(fenetre_progres());
}

// Cancelling ends with no error box; a failure shows its reason in one, then ends.
TEST_F(ModuleVocal, AnnulerOuEchouer) {
    repondre("yes");
    proposer(serveur.url("/lent.zip"));
    const auto progres = fenetre_progres();
    ASSERT_TRUE(progres);
    ASSERT_TRUE(attendre_tk(tk, [&] {
        return progres->existe() &&
               sous(*progres, "TLabel").option("-text").starts_with("Téléchargé");
    }));
    sous(*progres, "TButton").appel({"invoke"});
    ASSERT_TRUE(attendre_tk(tk, [&] { return !issues.empty(); }));
    EXPECT_EQ(issues, std::vector<bool>{false});
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(fenetre_progres());

    issues.clear();
    repondre("yes");
    proposer(serveur.url("/absent.zip"));
    repondre("ok");
    ASSERT_TRUE(attendre_tk(tk, [&] { return !issues.empty(); }));
    EXPECT_EQ(issues, std::vector<bool>{false});
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[2].find("Le téléchargement a échoué : le serveur a refusé le fichier."),
              std::string::npos)
        << messages[2];
    EXPECT_FALSE(speech::modele_present(data));
}

}  // namespace
}  // namespace qova::test
