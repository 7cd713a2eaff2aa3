/*
 * Checks the exchange of alerts in both directions over real HTTP, with an in-process service, a
 * reminder engine and a store on disk. For a pull, tests place alerts in the service and read the
 * resulting rows from the store. For a push, they decide through the engine, which queues actions
 * in the store, then inspect the requests the service recorded. A pull usually comes first,
 * because it creates the rows that the engine's decisions act on.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/moteur.h"
#include "core/storage.h"
#include "core/temps.h"
#include "support/attente.h"
#include "support/horodatage.h"
#include "support/service_core.h"
#include "support/temp_home.h"
#include "sync/qova_core.h"

namespace qova::sync {
namespace {

using json = nlohmann::json;
using core::Rappel;
using test::ServiceCore;
using namespace std::chrono_literals;

class QovaCore : public ::testing::Test {
  protected:
    // A missing row is recorded as a failure but does not end the test: the placeholder with the
    // body "absent" lets the caller's next comparisons run and fail in their turn.
    Rappel stocke(const std::string& remote_id) {
        auto r = store.par_remote("qova_core", remote_id);
        EXPECT_TRUE(r) << remote_id << " is not stored";
        return r ? *r : Rappel(core::ChampsRappel{.body = "absent"});
    }
    // The store as a comparable text: what a failed exchange must leave untouched.
    std::string etat() {
        // Rows and queued actions both go in, so a change to either one shows up. The comparison
        // also depends on both lists coming back in the same order.
        json e = json::array();
        for (const auto& r : store.lister()) e.push_back(r.to_dict().dump());
        for (const auto& a : store.pending_actions()) e.push_back(a.to_dict().dump());
        return e.dump();
    }

    // The declaration order matters: the store opens inside home's folder, the engine works on the
    // store, and the backend needs the port the service has already bound. Destruction runs the
    // other way, so the folder is removed last.
    test::TempHome home;
    core::Storage store{home.data() / "pinlet.sqlite3"};
    core::MoteurRappels moteur{store};
    ServiceCore service;
    SynchroQovaCore synchro{service.url()};
};

// A hostile service's texts are stored as typed text would be, and an id that is not plain
// printable text is refused: stored, it would ring under an id nobody can type or read back.
TEST_F(QovaCore, HostileTextsAreCleanedAndUnreadableIdsRefused) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the embedded NUL, where a plain literal would end at
    // "Payer". In the expected body the NUL is gone while the bytes C2 85 have become a space. In
    // the title only the escape byte and the final newline go; the printable "[31m" stays.
    service.poser({{"id", "ok"},
                   {"body", "\xEF\xBB\xBFPayer\0 le\xC2\x85loyer\xE2\x80\xAEtxt.exe"s},
                   {"title", "In\x1B[31mfra\n"s}});
    service.poser({{"id", "a\0../../b"s}, {"body", "jamais"}});
    service.poser({{"id", "c\xE2\x80\xAE"}, {"body", "jamais"}});
    // The count covers accepted alerts only: three are offered, and the two with unreadable ids
    // are neither counted nor stored.
    EXPECT_EQ(synchro.pull(moteur), 1);
    const Rappel r = stocke("ok");
    EXPECT_EQ(r.body, "Payer le loyertxt.exe");
    EXPECT_EQ(r.title, "In[31mfra");
    ASSERT_EQ(store.lister().size(), 1u);
}

// Every field rule of the service-to-reminder mapping, in one answer.
TEST_F(QovaCore, PullMapsEachAlertOntoAMirroredReminder) {
    service.poser({{"id", "a1"},
                   {"body", "  Serveur en panne "},
                   {"title", "Infra"},
                   {"severity", "urgent"},
                   {"status", "active"},
                   {"version", 3},
                   {"due_at", "2026-09-08T12:00:00+02:00"},
                   {"created_at", "2026-09-08T09:00:00Z"}});
    // An empty body is filled from the title, "critical" ends up as the normal severity, and
    // "acknowledged" is stored as done.
    service.poser({{"id", "a2"},
                   {"body", ""},
                   {"title", "Titre seul"},
                   {"severity", "critical"},
                   {"status", "acknowledged"}});
    // With neither body nor title the text becomes "Rappel", and an unknown status is taken as
    // active.
    service.poser({{"id", "a3"}, {"status", "strange"}, {"created_at", "hier"}});
    service.poser({{"id", "a4"}, {"status", "snoozed"}, {"body", "b"}});
    // An alert with an empty id is skipped, which is why five alerts give a count of 4.
    service.poser({{"id", ""}, {"body", "sans identifiant"}});

    // Taken before the pull and brought to whole seconds, so that a creation time stored without
    // its fraction does not compare as earlier.
    const auto avant = core::a_la_seconde(core::maintenant_utc());
    EXPECT_EQ(synchro.pull(moteur), 4);

    struct Attendu {
        std::string remote_id, body, title;
        core::Niveau severity;
        core::Statut status;
        std::optional<std::string> due_at;
        std::optional<std::int64_t> version;
    };
    // The due time of a1 is expected in UTC: 12:00 at +02:00 is 10:00Z. Empty braces mean that the
    // field must be absent from the stored reminder.
    for (const Attendu& a : std::vector<Attendu>{
             {"a1", "Serveur en panne", "Infra", core::Niveau::urgent, core::Statut::active,
              "2026-09-08T10:00:00Z", 3},
             {"a2", "Titre seul", "Titre seul", core::Niveau::normal, core::Statut::done, {}, {}},
             {"a3", "Rappel", "", core::Niveau::normal, core::Statut::active, {}, {}},
             {"a4", "b", "", core::Niveau::normal, core::Statut::snoozed, {}, {}},
         }) {
        SCOPED_TRACE(a.remote_id);
        const Rappel r = stocke(a.remote_id);
        EXPECT_EQ(r.id, "qova_core:" + a.remote_id);
        EXPECT_EQ(r.source, "qova_core");
        EXPECT_EQ(r.kind, core::Nature::reminder);
        EXPECT_EQ(r.body, a.body);
        EXPECT_EQ(r.title, a.title);
        EXPECT_EQ(r.severity, a.severity);
        EXPECT_EQ(r.status, a.status);
        EXPECT_EQ(r.due_at, test::h_ou_rien(a.due_at));
        EXPECT_EQ(r.remote_version, a.version);
    }
    EXPECT_EQ(stocke("a1").created_at, test::h("2026-09-08T09:00:00Z"));
    // An unreadable creation time becomes now, in the store's own form.
    EXPECT_GE(stocke("a3").created_at, avant);
    EXPECT_TRUE(core::depuis_iso(stocke("a3").to_dict()["created_at"].get<std::string>()));
    EXPECT_EQ(store.lister().size(), 4u);
}

// The request itself: path, query, headers, and a base address written with a trailing "/".
TEST_F(QovaCore, RequestsCarryTheProtocolsPathsAndHeaders) {
    // The second argument replaces the Host header only; the connection still goes to the address
    // in the first. This backend pulls first, so its request is q[0] and the plain one is q[1].
    SynchroQovaCore avec_barre(service.url() + "//", std::string("core.local:8787"));
    avec_barre.pull(moteur);
    synchro.pull(moteur);
    const auto q = service.requetes();
    ASSERT_EQ(q.size(), 2u);
    for (const auto& r : q) {
        EXPECT_EQ(r.methode, "GET");
        EXPECT_EQ(r.cible, "/api/v1/alerts?status=active,snoozed");
        EXPECT_EQ(r.entete("Accept"), "application/json");
        EXPECT_EQ(r.entete("Content-Type"), "application/json");
        EXPECT_EQ(r.entete("User-Agent"), "qova-pinlet/0.1");
    }
    EXPECT_EQ(q[0].entete("Host"), "core.local:8787");
    EXPECT_THAT(q[1].entete("Host"), ::testing::StartsWith("127.0.0.1:"));
}

// The body stays "x" throughout and only the version goes from 1 to 2, so the reappearance can
// only come from the number. The pull in between, at version 1, shows that pulling alone does not
// undo the hiding.
TEST_F(QovaCore, AVersionChangeShowsAHiddenAlertAgain) {
    service.poser({{"id", "v"}, {"body", "x"}, {"version", 1}});
    synchro.pull(moteur);
    moteur.fermer("qova_core:v", 10);
    synchro.pull(moteur);
    EXPECT_TRUE(stocke("v").hidden_until) << "same version: stays hidden";
    service.poser({{"id", "v"}, {"body", "x"}, {"version", 2}});
    synchro.pull(moteur);
    EXPECT_FALSE(stocke("v").hidden_until);
    EXPECT_EQ(stocke("v").remote_version, 2);
}

// The pass runs every few seconds: one that learns nothing must not write, since each commit
// syncs the disk and makes the window read the store again.
TEST_F(QovaCore, APullThatLearnsNothingCommitsNothing) {
    service.poser({{"id", "a"}, {"body", "x"}, {"version", 1}});
    service.poser({{"id", "b"}, {"body", "y"}, {"version", 1}});
    synchro.pull(moteur);
    const auto avant = store.version();
    // The result counts the alerts received, not the rows changed, so it is still 2 when nothing
    // is written.
    EXPECT_EQ(synchro.pull(moteur), 2);
    EXPECT_EQ(store.version(), avant);
    // The opposite case: a real change must move the store's version, otherwise the equality above
    // would prove nothing.
    service.poser({{"id", "b"}, {"body", "y changé"}, {"version", 2}});
    synchro.pull(moteur);
    EXPECT_NE(store.version(), avant);
    EXPECT_EQ(stocke("b").body, "y changé");
}

TEST_F(QovaCore, AnAlertMissingFromTheServiceIsDoneUnlessADecisionWaits) {
    service.poser({{"id", "g"}, {"body", "partie"}, {"due_at", "2026-09-08T10:00:00Z"}});
    service.poser({{"id", "d"}, {"body", "décidée"}, {"due_at", "2026-09-08T10:00:00Z"}});
    synchro.pull(moteur);
    // The user snoozes "d" while the service is unreachable; the service's list still says
    // "active" with the old due time, then forgets "g".
    moteur.reporter("qova_core:d", 600);
    // Read after the snooze and before the next pull. The service still lists 10:00Z at that
    // point, so finding this due time again shows that the pull did not overwrite it.
    const Rappel decidee = stocke("d");
    synchro.pull(moteur);
    EXPECT_EQ(stocke("d").status, core::Statut::snoozed);
    EXPECT_EQ(stocke("d").due_at, decidee.due_at);
    // Both alerts leave the service together; the only difference is that "d" has an action in the
    // queue and "g" has none.
    service.retirer("g");
    service.retirer("d");
    synchro.pull(moteur);
    EXPECT_EQ(stocke("g").status, core::Statut::done);
    EXPECT_EQ(stocke("d").status, core::Statut::snoozed) << "a queued decision keeps it";
}

TEST_F(QovaCore, AnUnreadableDueTimeKeepsThePreviousOne) {
    service.poser({{"id", "t"}, {"body", "x"}, {"due_at", "2026-09-08T10:00:00Z"}});
    synchro.pull(moteur);
    // Covers a word that is no date, a null and an empty string. poser replaces the whole alert,
    // so the service no longer holds the old due time and the value found must come from the
    // store.
    for (const json& due : {json("demain"), json(nullptr), json("")}) {
        service.poser({{"id", "t"}, {"body", "x"}, {"due_at", due}});
        synchro.pull(moteur);
        EXPECT_EQ(stocke("t").due_at, test::h("2026-09-08T10:00:00Z")) << due;
    }
}

// Each decision word and its request; a deletion reaches the service as an acknowledgement,
// and the deleted alert does not come back at the next pull.
TEST_F(QovaCore, PushSendsEachDecisionToItsAlert) {
    // The first id contains "/" and "?", which would split the path or begin a query if sent as
    // they are. It must travel as a%2Fb%3Fc.
    for (const char* id : {"a/b?c", "s", "z", "del"})
        service.poser({{"id", id}, {"body", id}, {"version", 7}});
    synchro.pull(moteur);
    moteur.terminer("qova_core:a/b?c");
    moteur.reporter_a("qova_core:s", core::maintenant_utc() + 1800s);
    moteur.reporter_a("qova_core:z", core::maintenant_utc() - 60s);
    moteur.supprimer("qova_core:del");
    moteur.terminer(moteur.creer("local", "", core::maintenant_utc()).id);  // queues nothing
    // Queued straight into the store for a reminder that does not exist, which the engine's own
    // methods would not give here.
    store.queue_action("orphan", "qova_core:gone", "acknowledge", 1);

    // Five actions are waiting but only 4 are counted and sent: the orphan leaves the queue
    // without a request. The requests below arrive in the order the decisions were made.
    EXPECT_EQ(synchro.push(moteur), 4);
    EXPECT_TRUE(store.pending_actions().empty());
    const auto d = service.decisions();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].cible, "/api/v1/alerts/a%2Fb%3Fc/acknowledge");
    EXPECT_EQ(d[1].cible, "/api/v1/alerts/s/snooze");
    // The due moment is fixed 1800 seconds ahead before the remaining time is counted, so the test
    // allows two seconds to have passed.
    EXPECT_THAT(d[1].corps["seconds"].get<int>(),
                ::testing::AllOf(::testing::Ge(1798), ::testing::Le(1800)));
    EXPECT_EQ(d[2].cible, "/api/v1/alerts/z/snooze");
    EXPECT_EQ(d[2].corps["seconds"], 600) << "a moment already past is sent as 600 seconds";
    EXPECT_EQ(d[3].cible, "/api/v1/alerts/del/acknowledge");
    for (const auto& q : d) {
        EXPECT_EQ(q.corps["expected_version"], 7);
        EXPECT_EQ(q.corps["actor"], "pinlet");
        EXPECT_EQ(q.corps["action_id"].get<std::string>().size(), 36u);
    }
    EXPECT_EQ(d[0].corps.count("seconds"), 0u);

    // A pull that comes before a deletion is sent does not bring the row back.
    service.poser({{"id", "r"}, {"body", "r"}});
    synchro.pull(moteur);
    moteur.supprimer("qova_core:r");
    synchro.pull(moteur);
    EXPECT_FALSE(store.par_remote("qova_core", "r"));
    // The acknowledgement makes the service drop the alert, so the next pull tests a different
    // state: the alert is no longer listed and no action is waiting for it.
    EXPECT_EQ(synchro.push(moteur), 1);
    EXPECT_FALSE(service.tient("r"));
    synchro.pull(moteur);
    EXPECT_FALSE(store.par_remote("qova_core", "r"));
}

TEST_F(QovaCore, PushStatusesSettleOrKeepTheDecision) {
    service.poser({{"id", "p"}, {"body", "p"}});
    service.poser({{"id", "q"}, {"body", "q"}});
    synchro.pull(moteur);
    // Each of these refusals settles the decision: push counts it and empties the queue, although
    // the service keeps the alert, which it erases only on a 200.
    for (int statut : {404, 409, 422}) {
        SCOPED_TRACE(statut);
        service.statut_decisions(statut);
        moteur.terminer("qova_core:p");
        EXPECT_EQ(synchro.push(moteur), 1);
        EXPECT_TRUE(store.pending_actions().empty());
    }
    service.statut_decisions(500);
    moteur.terminer("qova_core:p");
    moteur.terminer("qova_core:q");
    // Three decisions have been recorded so far, so index avant will be the attempt answered with
    // 500 and avant + 1 its retry.
    const auto avant = service.decisions().size();
    try {
        synchro.push(moteur);
        FAIL() << "a 500 must stop the push";
    } catch (const SourceIndisponible& e) {
        EXPECT_STREQ(e.what(), "Core HTTP 500");
    }
    EXPECT_EQ(store.pending_actions().size(), 2u);
    EXPECT_EQ(service.decisions().size(), avant + 1) << "the later decision waits";
    // Retried with the same action id once the service is back.
    const std::string premier = service.decisions().back().corps["action_id"];
    service.statut_decisions(200);
    EXPECT_EQ(synchro.push(moteur), 2);
    EXPECT_EQ(service.decisions()[avant + 1].corps["action_id"], premier);
}

// Nothing local changes when the service cannot be read.
TEST_F(QovaCore, AnUnusableAnswerChangesNothing) {
    service.poser({{"id", "k"}, {"body", "gardé"}});
    synchro.pull(moteur);
    const std::string avant = etat();
    struct Cas {
        int statut;
        std::string corps, message;
    };
    // The first body is valid, so the status alone must reject it. The next four lack an "alerts"
    // array in an object. The last is well-formed and has an empty list, so only its size can make
    // it fail.
    for (const Cas& c : std::vector<Cas>{
             {500, R"({"alerts": []})", "Core HTTP 500"},
             {200, "pas du json", "Réponse illisible du Core"},
             {200, "{}", "Réponse illisible du Core"},
             {200, R"({"alerts": {}})", "Réponse illisible du Core"},
             {200, "[]", "Réponse illisible du Core"},
             {200, R"({"alerts": [], "x": ")" + std::string(300000, 'x') + "\"}",
              "Réponse illisible du Core"},
         }) {
        SCOPED_TRACE(c.corps.substr(0, 40));
        service.forcer_liste(c.statut, c.corps);
        try {
            synchro.pull(moteur);
            ADD_FAILURE() << "no error";
        } catch (const SourceIndisponible& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(etat(), avant);
    }
    // Nothing is expected to listen on port 1, so the connection itself fails. Only the start of
    // the message is compared, since the rest depends on the cause.
    SynchroQovaCore ailleurs("http://127.0.0.1:1");
    try {
        ailleurs.pull(moteur);
        ADD_FAILURE() << "no error";
    } catch (const SourceIndisponible& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Core injoignable : "));
    }
    EXPECT_EQ(etat(), avant);
}

// An error answer's body is read but never fails the exchange, even when oversized.
TEST_F(QovaCore, AnErrorAnswerComesWithItsBodyOrAnEmptyMap) {
    // An object comes through unchanged, while an empty, non-JSON or oversized body gives {}. The
    // status must be reported in all four cases.
    for (const auto& [corps, attendu] : std::vector<std::pair<std::string, json>>{
             {R"({"error": "x"})", {{"error", "x"}}},
             {"", json::object()},
             {"<html>", json::object()},
             {"\"" + std::string(300000, 'x') + "\"", json::object()},
         }) {
        service.forcer_liste(503, corps);
        // Calls the exchange step directly, because a pull turns an error status into an exception
        // and the body would not be visible.
        const auto [statut, reponse] = synchro._appel("/api/v1/alerts?status=active,snoozed");
        EXPECT_EQ(statut, 503);
        EXPECT_EQ(reponse.dump(), attendu.dump());
    }
}

// A backend polls every few seconds: its exchanges share one connection, and one cut short by
// an oversized answer is replaced by a new one.
TEST_F(QovaCore, ExchangesOfOneBackendKeepTheirConnection) {
    service.poser({{"id", "c"}, {"body", "c"}, {"version", 1}});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(synchro.pull(moteur), 1);
    moteur.terminer("qova_core:c");
    EXPECT_EQ(synchro.push(moteur), 1);
    // The acknowledgement just sent removed "c" from the service, so the list is now empty.
    EXPECT_EQ(synchro.pull(moteur), 0);
    // Three pulls, one push and one more pull make five requests. Connections are counted by
    // distinct client port, so a single port means that all five shared one.
    EXPECT_EQ(service.requetes().size(), 5u);
    EXPECT_EQ(service.connexions(), 1u);

    service.forcer_liste(200, R"({"alerts": [], "x": ")" + std::string(300000, 'x') + "\"}");
    EXPECT_THROW(synchro.pull(moteur), SourceIndisponible);
    service.liste_normale();
    EXPECT_EQ(synchro.pull(moteur), 0);
    // The oversized answer was requested over the first connection, and the pull after it had to
    // open the second.
    EXPECT_EQ(service.connexions(), 2u);
}

// Stopping a pass: the exchange under way ends long before its 10-second time-out, and the
// backend sends nothing more.
TEST_F(QovaCore, AnInterruptedBackendEndsItsExchangeAndSendsNoMore) {
    // The 60-second delay is longer than the time-out, and the 6 seconds allowed below are
    // shorter. An exchange that ends in that window was therefore ended by the interruption, not
    // by an answer or the time-out.
    service.retarder_liste(std::chrono::seconds(60));
    auto pull = std::async(std::launch::async, [&] { return synchro.pull(moteur); });
    // The service counts a request on arrival, before the delay. Waiting for it ensures that the
    // interruption hits an exchange under way, not a backend that has yet to send anything.
    ASSERT_TRUE(test::attendre_que([&] { return service.retenues() == 1; }));
    synchro.interrompre();
    ASSERT_EQ(pull.wait_for(std::chrono::seconds(6)), std::future_status::ready)
        << "the exchange went on after the interruption";
    try {
        pull.get();
        ADD_FAILURE() << "no error";
    } catch (const SourceIndisponible& e) {
        EXPECT_STREQ(e.what(), "Core injoignable : interrompu");
    }
    EXPECT_THROW(synchro.pull(moteur), SourceIndisponible);
    // Still 1: the second pull failed without reaching the service.
    EXPECT_EQ(service.retenues(), 1);
}

// A pull changes statuses through the engine, under its lock: while another operation of the
// engine holds it, the pull's write waits.
TEST(QovaCoreMoteur, APullWaitsForTheEnginesLock) {
    test::TempHome home;
    const auto chemin = home.data() / "pinlet.sqlite3";
    core::Storage store{chemin};
    std::promise<void> dans_le_moteur, liberer;
    const std::shared_future<void> liberation = liberer.get_future().share();
    std::atomic<bool> retenir = true;
    // The engine's clock is used to hold it in the middle of an operation: the first call reports
    // that it is inside, then blocks until released. exchange(false) limits this to one call; a
    // second set_value on the same promise would throw, and later calls must simply return the
    // time.
    core::MoteurRappels moteur{store, [&] {
                                   if (retenir.exchange(false)) {
                                       dans_le_moteur.set_value();
                                       liberation.wait();
                                   }
                                   return core::maintenant_utc();
                               }};
    ServiceCore service;
    service.poser({{"id", "a"}, {"body", "x"}});
    SynchroQovaCore synchro{service.url()};

    auto occupe = std::async(std::launch::async, [&] { return moteur.visibles(); });
    // The pull may start only once the other thread is inside the engine, otherwise it could take
    // the lock first and finish.
    dans_le_moteur.get_future().wait();
    auto pull = std::async(std::launch::async, [&] { return synchro.pull(moteur); });
    EXPECT_EQ(pull.wait_for(500ms), std::future_status::timeout);
    // A second Storage on the same file looks at what has reached the database, without going
    // through the blocked engine.
    EXPECT_EQ(core::Storage(chemin).par_remote("qova_core", "a"), std::nullopt)
        << "written around the engine's lock";
    // The release must always be reached, so the checks above are EXPECT and not ASSERT. An early
    // return would destroy the std::async futures, whose destructors wait for threads that are
    // still blocked.
    liberer.set_value();
    EXPECT_EQ(pull.get(), 1);
    occupe.get();
    EXPECT_EQ(store.par_remote("qova_core", "a")->status, core::Statut::active);
}

}  // namespace
}  // namespace qova::sync
