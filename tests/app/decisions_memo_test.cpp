// The controller's decisions on what the memo shows, driven without a window: a real store in a
// temporary folder, a clock the test moves, and a view that records what it was asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "ai/openai.h"
#include "app/actions_rappel.h"
#include "app/pipeline_texte.h"
#include "app/plan_synchro.h"
#include "app/rafraichissement.h"
#include "core/storage.h"
#include "i18n/quand.h"
#include "i18n/texte_modification.h"
#include "i18n/traduction.h"
#include "support/attente.h"
#include "support/service_core.h"
#include "support/temp_home.h"

namespace qova::app {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

const core::Instant T0 = core::Instant{sys_days{year{2026} / 9 / 8}} + 10h;

struct VueEnregistree : VueMemo {
    std::vector<std::string> messages;
    std::map<std::string, seconds> retards;
    std::vector<core::Instantane> vues;
    std::vector<core::ChangementSonnerie> changements;
    std::vector<std::set<std::string>> annonces;

    std::vector<std::string> rendues;

    void confirmer(const std::string& message, int) override { messages.push_back(message); }
    void inserer_texte(const std::string& texte) override { rendues.push_back(texte); }
    void marquer_retards(const std::map<std::string, seconds>& r) override { retards = r; }
    void notifier(const core::Instantane& vue, const core::ChangementSonnerie& c) override {
        vues.push_back(vue);
        changements.push_back(c);
    }
    void annoncer_retards(std::set<std::string> ids) override { annonces.push_back(ids); }
};

// Keeps what background threads post; the test runs it, as the user-interface thread would.
class PosteEnregistre : public Posteur {
  public:
    bool poster(std::function<void()> action) override {
        const std::lock_guard garde(verrou_);
        file_.push_back(std::move(action));
        return true;
    }
    void executer() {
        std::vector<std::function<void()>> file;
        {
            const std::lock_guard garde(verrou_);
            file.swap(file_);
        }
        for (auto& action : file) action();
    }

  private:
    std::mutex verrou_;
    std::vector<std::function<void()>> file_;
};

std::vector<std::string> ids(const std::vector<core::Rappel>& rappels) {
    std::vector<std::string> resultat;
    for (const auto& r : rappels) resultat.push_back(r.id);
    return resultat;
}

class DecisionsMemo : public ::testing::Test {
  protected:
    void SetUp() override { i18n::definir_langue("fr"); }

    test::TempHome home;
    std::shared_ptr<core::Storage> store = std::make_shared<core::Storage>(
        (std::filesystem::create_directories(home.data()), home.data() / "pinlet.sqlite3"));
    core::Instant maintenant = T0;
    std::shared_ptr<core::MoteurRappels> moteur_partage =
        std::make_shared<core::MoteurRappels>(*store, [this] { return maintenant; });
    core::MoteurRappels& moteur = *moteur_partage;
    core::Reglages::Alertes alertes;
    VueEnregistree vue;
    int replanifications = 0;
    int synchros = 0;
    Rafraichissement rafraichissement{moteur, vue, alertes, [this] { ++replanifications; },
                                      [this] { return maintenant; }};
    ActionsRappel actions{moteur, vue, rafraichissement, [this] { ++synchros; }};
    std::shared_ptr<ai::FournisseurIA> ia = std::make_shared<ai::AucuneIA>();
    std::shared_ptr<PosteEnregistre> poste = std::make_shared<PosteEnregistre>();
    PipelineTexte pipeline{ia, store, moteur_partage, poste, vue, rafraichissement};
    steady_clock::time_point monotone{};

    // A tick `duree` later on both clocks, as when the machine stays awake.
    void tick_apres(seconds duree) {
        maintenant += duree;
        monotone += duree;
        rafraichissement.tick(monotone);
    }

    // The sentences' threads ended, then what they posted run on this thread.
    void finir_phrases() {
        ASSERT_TRUE(pipeline.attendre(10s));
        poste->executer();
    }

    // The one record the store holds that it did not hold at the last call.
    core::Rappel ajoute() {
        std::vector<core::Rappel> nouveaux;
        for (const core::Rappel& r : store->lister())
            if (connus_.insert(r.id).second) nouveaux.push_back(r);
        EXPECT_EQ(nouveaux.size(), 1u);
        return nouveaux.empty() ? core::Rappel(core::ChampsRappel{}) : nouveaux[0];
    }

  private:
    std::set<std::string> connus_;
};

TEST_F(DecisionsMemo, AReminderRingsAtItsDueTimeAndAnIdleTickDoesNothing) {
    const auto r = moteur.creer("dentiste", "", T0 + 30s);
    rafraichissement.tick(monotone);
    ASSERT_EQ(vue.vues.size(), 1u);
    EXPECT_EQ(ids(vue.vues.back().a_venir), std::vector<std::string>{r.id});
    EXPECT_TRUE(vue.vues.back().sonnent.empty());
    EXPECT_TRUE(vue.annonces.empty());  // nothing fell due while the memo was away

    // The store unchanged, the due time not reached, the same minute: nothing to read or draw.
    tick_apres(10s);
    EXPECT_EQ(vue.vues.size(), 1u);
    EXPECT_EQ(rafraichissement.reveil(maintenant), T0 + 30s);

    tick_apres(21s);
    ASSERT_EQ(vue.vues.size(), 2u);
    EXPECT_EQ(ids(vue.vues.back().sonnent), std::vector<std::string>{r.id});
    EXPECT_EQ(vue.changements.back().arrives, std::vector<std::size_t>{0});
    EXPECT_TRUE(vue.retards.empty());  // rung on time, not late
    EXPECT_EQ(replanifications, 2);

    // Still ringing at the next minute: told again, but not as new.
    tick_apres(60s);
    ASSERT_EQ(vue.vues.size(), 3u);
    EXPECT_FALSE(vue.changements.back().nouveau());
}

TEST_F(DecisionsMemo, AWriteByAnotherProcessIsShownAtTheNextTick) {
    rafraichissement.tick(monotone);
    core::Storage autre(store->path());
    core::MoteurRappels(autre, [this] { return maintenant; }).creer("pain");
    tick_apres(1s);
    ASSERT_EQ(vue.vues.size(), 2u);
    EXPECT_EQ(vue.vues.back().notes.size(), 1u);
}

TEST_F(DecisionsMemo, RemindersDueWhileAwayRingTogetherAsLateUnlessLaterThanAccepted) {
    struct Cas {
        const char* nom;
        int retard_max_heures;
        bool sonne;
    };
    const Cas cas[] = {
        {"no limit", 0, true},
        {"within the limit", 4, true},
        {"beyond the limit: finished unrung", 2, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        VueEnregistree vue_cas;
        core::Reglages::Alertes alertes_cas;
        alertes_cas.retard_max_heures = c.retard_max_heures;
        Rafraichissement r_cas(moteur, vue_cas, alertes_cas, {}, [this] { return maintenant; });
        const auto tard = moteur.creer("réunion", "", maintenant - 3h);
        const auto juste = moteur.creer("café", "", maintenant - 10s);  // on time, even now

        r_cas.tick(monotone);
        const auto sonnent = ids(vue_cas.vues.back().sonnent);
        if (c.sonne) {
            ASSERT_EQ(vue_cas.annonces.size(), 1u);
            EXPECT_EQ(vue_cas.annonces[0], std::set<std::string>{tard.id});
            EXPECT_EQ(vue_cas.retards, (std::map<std::string, seconds>{{tard.id, 3h}}));
            EXPECT_EQ(std::count(sonnent.begin(), sonnent.end(), tard.id), 1);
        } else {
            EXPECT_TRUE(vue_cas.annonces.empty());
            EXPECT_EQ(moteur.storage().get(tard.id)->status, core::Statut::done);
            EXPECT_EQ(std::count(sonnent.begin(), sonnent.end(), tard.id), 0);
        }
        EXPECT_EQ(std::count(sonnent.begin(), sonnent.end(), juste.id), 1);
        moteur.supprimer(tard.id);
        moteur.supprimer(juste.id);
    }
}

TEST_F(DecisionsMemo, ALateMarkGoesWhenTheReminderStopsRingingAndASleepIsAnAbsence) {
    rafraichissement.tick(monotone);
    const auto r = moteur.creer("train", "", maintenant + 1min);
    // The machine sleeps two hours: the wall clock jumps, the monotonic one does not.
    maintenant += 2h;
    monotone += 1s;
    rafraichissement.tick(monotone);
    ASSERT_EQ(vue.annonces.size(), 1u);
    EXPECT_EQ(vue.retards.count(r.id), 1u);

    actions.terminer(r.id);
    EXPECT_TRUE(vue.retards.empty());
    EXPECT_TRUE(vue.vues.back().sonnent.empty());
}

TEST_F(DecisionsMemo, DoneSnoozeAndDeleteConfirmRefreshAndReachTheService) {
    const auto a = moteur.creer("a", "", T0 - 10s);
    const auto b = moteur.creer("b", "", T0 - 10s);
    const auto c = moteur.creer("c", "", T0 - 10s);
    rafraichissement.tick(monotone);
    ASSERT_EQ(vue.vues.back().sonnent.size(), 3u);

    actions.terminer(a.id);
    EXPECT_EQ(moteur.storage().get(a.id)->status, core::Statut::done);
    EXPECT_EQ(vue.messages.back(), i18n::t("alerte.fait"));

    actions.reporter(b.id, core::REPORT_NOTIFICATION);
    const auto reporte = moteur.storage().get(b.id);
    EXPECT_EQ(reporte->echeance(), T0 + seconds{core::REPORT_NOTIFICATION});
    EXPECT_EQ(vue.messages.back(),
              i18n::t("report.fait", {{"quand", i18n::quand_lisible(reporte->echeance())}}));

    actions.reporter_a(c.id, T0 + 2h);
    EXPECT_EQ(moteur.storage().get(c.id)->echeance(), T0 + 2h);

    actions.supprimer(c.id);
    EXPECT_FALSE(moteur.storage().get(c.id));
    EXPECT_EQ(vue.messages.back(), i18n::t("liste.supprime"));

    EXPECT_EQ(synchros, 4);
    EXPECT_EQ(vue.vues.size(), 5u);  // the tick's refresh, then one per decision
    EXPECT_TRUE(vue.vues.back().sonnent.empty());
    EXPECT_EQ(ids(vue.vues.back().a_venir), std::vector<std::string>{b.id});
}

TEST_F(DecisionsMemo, ADecisionOnAReminderDeletedMeanwhileIsRefusedOnTheStatusLine) {
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cas = {
        {"done", [this](const std::string& id) { actions.terminer(id); }},
        {"snooze", [this](const std::string& id) { actions.reporter(id, 300); }},
        {"snooze until", [this](const std::string& id) { actions.reporter_a(id, T0 + 1h); }},
    };
    for (const auto& [nom, agir] : cas) {
        SCOPED_TRACE(nom);
        const auto r = moteur.creer("disparu", "", T0 - 10s);
        rafraichissement.rafraichir();
        ASSERT_EQ(ids(vue.vues.back().sonnent), std::vector<std::string>{r.id});
        // Deleted from a terminal while its card is still shown.
        core::Storage autre(store->path());
        core::MoteurRappels(autre).supprimer(r.id);
        vue.messages.clear();

        agir(r.id);
        ASSERT_EQ(vue.messages.size(), 1u);
        EXPECT_EQ(vue.messages[0], i18n::t("erreur.rappel_inconnu"));
        EXPECT_TRUE(vue.vues.back().sonnent.empty());  // its card goes away
        EXPECT_EQ(synchros, 0);
    }
    // Deleting what is already gone says nothing and asks nothing of the service.
    vue.messages.clear();
    actions.supprimer("absent");
    actions.terminer("");
    EXPECT_TRUE(vue.messages.empty());
    EXPECT_EQ(synchros, 0);
}

TEST_F(DecisionsMemo, ASentenceBecomesANoteOrAReminderConfirmedOnTheStatusLine) {
    struct Cas {
        const char* phrase;
        core::Nature nature;
    };
    for (const Cas& c : {Cas{"acheter du pain", core::Nature::voro},
                         Cas{"dentiste demain à 15h", core::Nature::reminder}}) {
        SCOPED_TRACE(c.phrase);
        const auto vues = vue.vues.size();
        pipeline.saisie(c.phrase);
        finir_phrases();
        const core::Rappel r = ajoute();
        EXPECT_EQ(r.kind, c.nature);
        EXPECT_EQ(vue.messages.back(), _message_creation(r));
        EXPECT_EQ(vue.vues.size(), vues + 1);  // refreshed once the sentence is stored
    }
}

TEST_F(DecisionsMemo, AnUnreachableAiKeepsTheSentenceAndSaysTheOutageOnce) {
    // A real provider, at an address where nothing listens.
    ia = std::make_shared<ai::IACompatibleOpenAI>("http://127.0.0.1:1/v1", "llama3");
    pipeline.saisie("envoyer facture demain à 9h");
    finir_phrases();
    const core::Rappel premier = ajoute();
    EXPECT_TRUE(premier.echeance());  // as the analyser alone read it
    EXPECT_EQ(vue.messages.back(), _message_ia_injoignable(premier));

    // The same sentence, which asks the AI again: its outage is not told twice.
    pipeline.saisie("envoyer facture demain à 9h");
    finir_phrases();
    EXPECT_EQ(vue.messages.back(), _message_creation(ajoute()));

    // A new provider's outage is told anew.
    pipeline.oublier_panne();
    pipeline.saisie("envoyer facture demain à 9h");
    finir_phrases();
    EXPECT_EQ(vue.messages.back(), _message_ia_injoignable(ajoute()));
}

TEST_F(DecisionsMemo, ARewriteKeepsAnUntouchedDueTimeAndIsRefusedOnceTheReminderIsGone) {
    // A due time with seconds, which reading the words again would round.
    const auto r = moteur.creer("dentiste", "", maintenant + 26h + 17s);
    // The box was pre-filled with the body and the due time in words; a word added before them.
    pipeline.modifier(r.id, "cabinet " + i18n::texte_modification(r));
    finir_phrases();
    const auto modifie = store->get(r.id);
    EXPECT_EQ(modifie->body, "cabinet dentiste");
    EXPECT_EQ(modifie->echeance(), r.echeance());
    EXPECT_EQ(vue.messages.back(), _message_creation(*modifie));

    core::Storage autre(store->path());
    core::MoteurRappels(autre).supprimer(r.id);
    const auto messages = vue.messages.size();
    pipeline.modifier(r.id, "dentiste vendredi");
    finir_phrases();
    ASSERT_EQ(vue.messages.size(), messages + 1);
    EXPECT_EQ(vue.messages.back(), i18n::t("erreur.rappel_inconnu"));
    EXPECT_FALSE(store->get(r.id));
}

// Against a loopback stand-in of the companion service: a pass every `interval_seconds` ticks
// and whenever asked, none before the window's poster exists or once sync is turned off; a pass
// that changed the store posts a refresh.
TEST_F(DecisionsMemo, SyncPassesRunEveryIntervalOfTicksAndWhenAsked) {
    test::ServiceCore service;
    service.poser({{"id", "a"}, {"body", "alerte"}, {"version", 1}});
    int refreshs = 0;
    PlanSynchro plan(store, moteur_partage, [&] { ++refreshs; });
    core::Reglages::Synchro reglages;
    reglages.enabled = true;
    reglages.url = service.url();
    reglages.interval_seconds = 3;
    plan.regler(reglages);
    // Once no pass runs, whether the service has seen `n` of them.
    const auto passes_vues = [&](std::size_t n) {
        return test::attendre_que(
                   [&] { return !plan.en_cours() && service.requetes().size() >= n; }) &&
               service.requetes().size() == n;
    };

    plan.demander();  // no poster yet: no pass
    plan.relier(poste);
    for (int tick = 1; tick <= 7; ++tick) {
        plan.tick();
        // Each pass ends before the next tick, so none is refused for overlapping.
        EXPECT_TRUE(passes_vues(static_cast<std::size_t>(tick / 3))) << "tick " << tick;
    }
    EXPECT_TRUE(store->par_remote("qova_core", "a"));
    ASSERT_TRUE(test::attendre_que([&] {
        poste->executer();
        return refreshs == 1;
    }));  // only the first pass changed the store
    plan.demander();
    EXPECT_TRUE(passes_vues(3));

    reglages.enabled = false;
    plan.regler(reglages);
    EXPECT_FALSE(plan.active());
    for (int tick = 0; tick < 3; ++tick) plan.tick();
    plan.demander();
    EXPECT_TRUE(passes_vues(3));
    poste->executer();
    EXPECT_EQ(refreshs, 1);
}

}  // namespace
}  // namespace qova::app
