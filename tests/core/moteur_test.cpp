/*
 * Drives the reminder engine with a store and a clock the tests control, through creation, ticks,
 * the lists shown, edits, snoozes, closing and deletion. The engine gets the time from a callback,
 * so a test moves the clock and calls it again instead of waiting. Checks look both at the records
 * returned and at what the store holds, and the pending actions show what is asked of the
 * companion service for mirrored reminders. The fixture works in memory; the MoteurFichier tests
 * use a database file, for raw SQL, a second connection or a second thread.
 */
#include "core/moteur.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <atomic>
#include <thread>

#include "support/erreurs.h"
#include "support/horodatage.h"
#include "support/temp_home.h"

namespace qova::core {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

// 2026-09-08T10:00:00Z, a Tuesday-morning instant on a whole second, so the cases a few
// milliseconds later show exactly where times are cut to the second.
const Instant T0 = Instant{sys_days{year{2026} / 9 / 8}} + hours{10};

// An engine on an in-memory store with a clock the test moves.
class Moteur : public ::testing::Test {
  protected:
    // The engine's initialiser uses the store, so `store` has to be declared before it. The lambda
    // reads `maintenant` at each call, which is why adding to that member is enough to move the
    // engine's time.
    Storage store{":memory:"};
    Instant maintenant = T0;
    MoteurRappels moteur{store, [this] { return maintenant; }};

    // A reminder mirrored from the companion service, written as the sync backend would.
    Rappel miroir(const char* id, std::optional<std::int64_t> version = 7,
                  Statut status = Statut::active, std::optional<std::string> due = std::nullopt) {
        // The stored id gets a prefix: miroir("m") is found under qova_core:m, so tests go on with
        // the returned record's id. A second call with the same name writes over the first record.
        return store.upsert(Rappel({.body = "alerte",
                                    .status = status,
                                    .due_at = test::h_ou_rien(due),
                                    .source = "qova_core",
                                    .remote_id = id,
                                    .remote_version = version,
                                    .id = std::string("qova_core:") + id}));
    }

    // Writes to the store directly, past the engine, so a test can pair a status with a due time
    // that creer would not give it. The id doubles as the body.
    Rappel local(const char* id, Statut status, std::optional<std::string> due,
                 Niveau severity = Niveau::normal, const char* cree = "2026-09-01T00:00:00Z",
                 std::optional<std::string> hidden = std::nullopt) {
        return store.upsert(Rappel({.body = id,
                                    .severity = severity,
                                    .status = status,
                                    .due_at = test::h_ou_rien(due),
                                    .hidden_until = test::h_ou_rien(hidden),
                                    .id = id,
                                    .created_at = test::h(cree)}));
    }

    // Keeps the order of the list, so one comparison checks both which reminders are there and how
    // they are sorted.
    static std::vector<std::string> ids(const std::vector<Rappel>& rappels) {
        std::vector<std::string> out;
        for (const auto& r : rappels) out.push_back(r.id);
        return out;
    }
};

using test::message_de;

// What a queued action asks of the companion service, without its generated id and date.
struct Demande {
    std::string action, reminder_id;
    std::optional<std::int64_t> expected_version, seconds;
    bool operator==(const Demande&) const = default;
    // Makes a failed comparison readable: a one-hour snooze of version 4 prints as `snooze
    // qova_core:m v4 3600s`, with a dash for an absent number.
    friend std::ostream& operator<<(std::ostream& out, const Demande& d) {
        return out << d.action << " " << d.reminder_id << " v"
                   << (d.expected_version ? std::to_string(*d.expected_version) : "-") << " "
                   << (d.seconds ? std::to_string(*d.seconds) : "-") << "s";
    }
};

// Keeps the order in which the store gives its pending actions, so tests can compare the queue
// with a literal list.
std::vector<Demande> demandes(Storage& store) {
    std::vector<Demande> out;
    for (const auto& a : store.pending_actions())
        out.push_back({a.action, a.reminder_id, a.expected_version, a.seconds});
    return out;
}

TEST_F(Moteur, CreerSelonLEcheance) {
    // No readable due time makes a voro, and "demain" is not refused here, unlike in modifier.
    // Otherwise the status compares the full instant with now, while the stored time is cut to the
    // second: T0 + 999 ms is scheduled yet kept as 10:00:00. An offset is converted (12:30+02:00
    // is 10:30Z), and a text without one is read as UTC.
    const struct {
        Echeance due;
        Nature kind;
        Statut status;
        std::optional<std::string> due_at;
    } cas[] = {
        {std::nullopt, Nature::voro, Statut::scheduled, std::nullopt},
        {"demain", Nature::voro, Statut::scheduled, std::nullopt},
        {"", Nature::voro, Statut::scheduled, std::nullopt},
        {T0, Nature::reminder, Statut::active, "2026-09-08T10:00:00Z"},
        {T0 + milliseconds{999}, Nature::reminder, Statut::scheduled, "2026-09-08T10:00:00Z"},
        {T0 + seconds{1}, Nature::reminder, Statut::scheduled, "2026-09-08T10:00:01Z"},
        {T0 - hours{1}, Nature::reminder, Statut::active, "2026-09-08T09:00:00Z"},
        {"2026-09-08T12:30:00+02:00", Nature::reminder, Statut::scheduled, "2026-09-08T10:30:00Z"},
        {"2026-09-08 09:59:59", Nature::reminder, Statut::active, "2026-09-08T09:59:59Z"},
    };
    for (const auto& c : cas) {
        Rappel r = moteur.creer("  Appeler Jean ", "", c.due, Niveau::important);
        EXPECT_EQ(r.kind, c.kind) << c.due_at.value_or("-");
        EXPECT_EQ(r.status, c.status) << c.due_at.value_or("-");
        EXPECT_EQ(iso(r.due_at), c.due_at);
        EXPECT_EQ(r.body, "Appeler Jean");
        EXPECT_EQ(r.severity, Niveau::important);
        EXPECT_EQ(r.created_at, test::h("2026-09-08T10:00:00Z"));
        EXPECT_EQ(store.get(r.id), r);
    }
    // A blank text throws before a record is written, so the store holds exactly one reminder per
    // case.
    EXPECT_EQ(message_de([&] { moteur.creer("   "); }), "Un rappel doit avoir un texte");
    EXPECT_EQ(store.lister().size(), std::size(cas));
}

TEST_F(Moteur, TickActiveLeRappelEchuALaSeconde) {
    Rappel r = moteur.creer("x", "", T0 + seconds{1});
    EXPECT_EQ(r.status, Statut::scheduled);
    // Due at 10:00:01 with the clock at 10:00:00: nothing rings yet. Reaching the due second is
    // enough; it need not be passed.
    EXPECT_EQ(moteur.tick(), std::vector<Rappel>{});
    maintenant += seconds{1};
    auto sonnent = moteur.tick();
    ASSERT_EQ(ids(sonnent), std::vector<std::string>{r.id});
    EXPECT_EQ(store.get(r.id)->status, Statut::active);
}

TEST_F(Moteur, TickSelonSourceNatureEtEcheance) {
    // The tick activates a scheduled or snoozed local reminder whose due time is reached or
    // missing. Memos, mirrored reminders and finished ones stay as they are, even when overdue. In
    // `decale`, 11:30+02:00 is 09:30Z, hence past.
    const struct {
        const char* id;
        Statut status;
        std::optional<std::string> due;
        Nature kind;
        const char* source;
        Statut apres;
    } cas[] = {
        {"echu", Statut::scheduled, "2026-09-08T09:00:00Z", Nature::reminder, "local",
         Statut::active},
        {"pile", Statut::snoozed, "2026-09-08T10:00:00Z", Nature::reminder, "local",
         Statut::active},
        {"sans-heure", Statut::scheduled, std::nullopt, Nature::reminder, "local", Statut::active},
        {"decale", Statut::scheduled, "2026-09-08T11:30:00+02:00", Nature::reminder, "local",
         Statut::active},
        {"futur", Statut::scheduled, "2026-09-08T10:00:01Z", Nature::reminder, "local",
         Statut::scheduled},
        {"futur-espace", Statut::snoozed, "2026-09-08 10:00:01", Nature::reminder, "local",
         Statut::snoozed},
        {"memo", Statut::scheduled, std::nullopt, Nature::voro, "local", Statut::scheduled},
        {"miroir", Statut::scheduled, "2026-09-08T09:00:00Z", Nature::reminder, "qova_core",
         Statut::scheduled},
        {"fini", Statut::done, "2026-09-08T09:00:00Z", Nature::reminder, "local", Statut::done},
    };
    for (const auto& c : cas) {
        // Every case starts hidden until the next day. The second loop uses this: activation must
        // clear the hiding, and a record the tick leaves alone must keep it.
        store.upsert(Rappel({.body = c.id,
                             .status = c.status,
                             .due_at = test::h_ou_rien(c.due),
                             .source = c.source,
                             .remote_id = std::string(c.source) == "local"
                                              ? std::nullopt
                                              : std::optional<std::string>(c.id),
                             .hidden_until = test::h("2026-09-09T00:00:00Z"),
                             .kind = c.kind,
                             .id = c.id}));
    }
    moteur.tick();
    for (const auto& c : cas) {
        Rappel r = *store.get(c.id);
        EXPECT_EQ(r.status, c.apres) << c.id;
        EXPECT_EQ(r.kind, c.kind) << c.id;
        if (c.apres == Statut::active && c.status != Statut::active)
            EXPECT_EQ(r.hidden_until, std::nullopt) << c.id;
        else
            EXPECT_EQ(r.hidden_until, test::h("2026-09-09T00:00:00Z")) << c.id;
    }
    EXPECT_TRUE(store.pending_actions().empty());
}

// Severity outranks time, so the urgent reminder of 09:59 precedes the important one a week older.
// Without a due time the creation time stands in: normal-sans-heure, created at 09:15, falls
// between 09:00 and 09:30. b-egal is written before a-egal to show that the id, not the order of
// writing, settles a tie. `cache` is left out because its hiding ends one second from now.
TEST_F(Moteur, VisiblesOrdonnesParGraviteEcheanceCreationPuisId) {
    local("normal-tard", Statut::active, "2026-09-08T09:30:00Z");
    local("important-vieux", Statut::active, "2026-09-01T00:00:00Z", Niveau::important);
    local("urgent-recent", Statut::active, "2026-09-08T09:59:00Z", Niveau::urgent);
    local("normal-tot", Statut::active, "2026-09-08T09:00:00Z");
    local("normal-sans-heure", Statut::active, std::nullopt, Niveau::normal,
          "2026-09-08T09:15:00Z");
    local("b-egal", Statut::active, "2026-09-08T09:45:00Z");
    local("a-egal", Statut::active, "2026-09-08T09:45:00Z");
    local("cache", Statut::active, std::nullopt, Niveau::urgent, "2026-09-01T00:00:00Z",
          "2026-09-08T10:00:01Z");
    local("attend", Statut::scheduled, "2026-09-08T11:00:00Z", Niveau::urgent);
    EXPECT_EQ(ids(moteur.visibles()),
              (std::vector<std::string>{"urgent-recent", "important-vieux", "normal-tot",
                                        "normal-sans-heure", "normal-tard", "a-egal", "b-egal"}));
}

TEST_F(Moteur, AVenirEtNotes) {
    // Written out of order on purpose: a_venir must sort by due time, and mixes snoozed, scheduled
    // and mirrored reminders. Likewise note-2 is written before note-1, which was created a day
    // earlier. A voro that is done or snoozed is not among the notes.
    local("d11", Statut::scheduled, "2026-09-08T11:00:00Z");
    local("d10h30", Statut::snoozed, "2026-09-08T10:30:00Z");
    local("sonne", Statut::active, "2026-09-08T09:00:00Z");
    Rappel m = miroir("m", 1, Statut::scheduled, "2026-09-08T12:00:00Z");
    store.upsert(Rappel({.body = "note-2",
                         .kind = Nature::voro,
                         .id = "note-2",
                         .created_at = test::h("2026-09-08T08:00:00Z")}));
    store.upsert(Rappel({.body = "note-1",
                         .kind = Nature::voro,
                         .id = "note-1",
                         .created_at = test::h("2026-09-07T08:00:00Z")}));
    store.upsert(
        Rappel({.body = "note-finie", .status = Statut::done, .kind = Nature::voro, .id = "nf"}));
    store.upsert(Rappel(
        {.body = "note-reportee", .status = Statut::snoozed, .kind = Nature::voro, .id = "nr"}));
    EXPECT_EQ(ids(moteur.a_venir()), (std::vector<std::string>{"d10h30", "d11", m.id}));
    EXPECT_EQ(ids(moteur.notes()), (std::vector<std::string>{"note-1", "note-2"}));
}

// One refresh of the window reads its three lists together, and learns the next moment at
// which time alone changes them: the earliest due time or end of a hiding.
TEST_F(Moteur, InstantaneDonneLesTroisListesEtLeProchainMoment) {
    EXPECT_EQ(moteur.instantane().prochain, std::nullopt);
    local("d11", Statut::scheduled, "2026-09-08T11:00:00Z");
    local("d10h30", Statut::snoozed, "2026-09-08T10:30:00Z");
    local("sonne", Statut::active, "2026-09-08T09:00:00Z");
    store.upsert(Rappel({.body = "n", .kind = Nature::voro, .id = "n"}));
    Instantane vue = moteur.instantane();
    EXPECT_EQ(ids(vue.sonnent), ids(moteur.visibles()));
    EXPECT_EQ(ids(vue.a_venir), ids(moteur.a_venir()));
    EXPECT_EQ(ids(vue.notes), std::vector<std::string>{"n"});
    // 10:30 is the nearest due time ahead; `sonne`, due at 09:00, already rings and gives no
    // moment to wait for.
    EXPECT_EQ(vue.prochain, T0 + minutes{30});

    // Its due time is past, so only the end of its hiding matters. 10:15 comes before 10:30 and
    // becomes the next moment.
    local("cache", Statut::active, "2026-09-08T09:00:00Z", Niveau::normal, "2026-09-01T00:00:00Z",
          "2026-09-08T10:15:00Z");
    vue = moteur.instantane();
    EXPECT_EQ(ids(vue.sonnent), std::vector<std::string>{"sonne"});
    EXPECT_EQ(vue.prochain, T0 + minutes{15});
}

TEST_F(Moteur, ModifierLeTexteEtLEcheance) {
    Rappel r = moteur.creer("avant", "Titre", T0 - minutes{5}, Niveau::urgent);
    // Due five minutes ago, so already active, and now hidden for 30 minutes: the edits below show
    // which of them end the hiding.
    moteur.fermer(r.id, 30);

    // A blank text keeps the old body, where creer would refuse it. Editing the text alone changes
    // neither the status nor the hiding.
    Rappel m = moteur.modifier(r.id, "   ");
    EXPECT_EQ(m.body, "avant");
    m = moteur.modifier(r.id, " après ");
    EXPECT_EQ(m.body, "après");
    EXPECT_EQ(m.status, Statut::active);
    EXPECT_TRUE(m.hidden_until.has_value());

    // A new due time works the status out again and ends the hiding, since the reminder now waits
    // for another moment.
    m = moteur.modifier(r.id, std::nullopt, T0 + hours{1});
    EXPECT_EQ(std::tie(m.kind, m.status), std::tuple(Nature::reminder, Statut::scheduled));
    EXPECT_EQ(m.due_at, test::h("2026-09-08T11:00:00Z"));
    EXPECT_EQ(m.hidden_until, std::nullopt);

    // Exactly now counts as reached, so the reminder is active and shows at once.
    m = moteur.modifier(r.id, std::nullopt, "2026-09-08T10:00:00Z");
    EXPECT_EQ(m.status, Statut::active);
    EXPECT_EQ(ids(moteur.visibles()), std::vector<std::string>{r.id});

    // The last argument asks for the due time to be dropped; leaving the time out, as the text
    // edits above do, does not touch the reminder's schedule. It turns into a voro and leaves the
    // ringing list, with title and severity kept.
    m = moteur.modifier(r.id, std::nullopt, {}, true);
    EXPECT_EQ(std::tie(m.kind, m.status), std::tuple(Nature::voro, Statut::scheduled));
    EXPECT_EQ(m.due_at, std::nullopt);
    EXPECT_TRUE(moteur.visibles().empty());
    EXPECT_EQ(m.title, "Titre");
    EXPECT_EQ(m.severity, Niveau::urgent);
    EXPECT_EQ(store.get(r.id), m);
}

// b is compared as a whole record, so a write that reached beyond the requested id would show in
// whichever field it changed.
TEST_F(Moteur, ModifierNeToucheQuAuRappelDemande) {
    Rappel a = moteur.creer("a", "", T0 + hours{1});
    Rappel b = moteur.creer("b", "", T0 + hours{2});
    moteur.modifier(a.id, "A", T0 - hours{1});
    EXPECT_EQ(store.get(b.id), b);
}

TEST_F(Moteur, ModifierRefuseSansRienChanger) {
    Rappel m = miroir("m");
    Rappel l = moteur.creer("local", "", T0 + hours{1});
    EXPECT_EQ(message_de([&] { moteur.modifier(m.id, "autre"); }),
              "Un rappel synchronisé se modifie à sa source");
    EXPECT_THROW(moteur.modifier(m.id, "autre"), ModificationInterdite);
    // The new text is valid but the due time is not: the edit must fail as a whole, without the
    // body being changed first. Throwing also keeps the existing due time, which a silent fallback
    // to a memo would lose.
    EXPECT_EQ(message_de([&] { moteur.modifier(l.id, "autre", "lundi"); }), "Échéance illisible");
    EXPECT_EQ(store.get(m.id), m);
    EXPECT_EQ(store.get(l.id), l);
    EXPECT_TRUE(store.pending_actions().empty());
}

TEST_F(Moteur, IdInconnu) {
    // Each operation runs twice, once for its message and once for its exception type, which is
    // harmless as a failure writes nothing. reporter gets 600, an allowed length, because a
    // refused one would be reported before the unknown id.
    const std::vector<std::function<void()>> operations{
        [&] { moteur.modifier("absent", "x"); },  [&] { moteur.terminer("absent"); },
        [&] { moteur.supprimer("absent"); },      [&] { moteur.reporter("absent", 600); },
        [&] { moteur.reporter_a("absent", T0); }, [&] { moteur.fermer("absent"); },
    };
    for (const auto& operation : operations) {
        EXPECT_EQ(message_de(operation), "Rappel inconnu : absent");
        EXPECT_THROW(operation(), RappelInconnu);
    }
    EXPECT_TRUE(store.lister().empty());
    EXPECT_TRUE(store.pending_actions().empty());
}

TEST_F(Moteur, ReporterDUneDureeAutorisee) {
    // The length is checked before the reminder is looked up, so an unknown id with a bad length
    // gets the message about the length.
    EXPECT_EQ(message_de([&] { moteur.reporter("absent", 120); }),
              "Report autorisé : 5, 10, 30 ou 60 minutes");
    Rappel note = moteur.creer("note");
    // Lengths are in seconds: 120 is two minutes, and 301 is refused rather than rounded to five
    // minutes.
    for (int refusee : {0, -300, 120, 301, 7200})
        EXPECT_THROW(moteur.reporter(note.id, refusee), std::invalid_argument) << refusee;
    EXPECT_EQ(store.get(note.id), note);

    // Snoozing a memo turns it into a reminder, due at 10:00 plus 600 s, that is 10:10. It is
    // local, so nothing is queued.
    Rappel r = moteur.reporter(note.id, 600);
    EXPECT_EQ(std::tie(r.kind, r.status), std::tuple(Nature::reminder, Statut::snoozed));
    EXPECT_EQ(r.due_at, test::h("2026-09-08T10:10:00Z"));
    EXPECT_TRUE(store.pending_actions().empty());

    // On a mirror the snooze also queues a request with the version the record held, 4, and the
    // length in seconds. The hiding set by fermer is gone afterwards.
    Rappel m = miroir("m", 4);
    moteur.fermer(m.id, 5);
    Rappel rm = moteur.reporter(m.id, 3600);
    EXPECT_EQ(rm.due_at, test::h("2026-09-08T11:00:00Z"));
    EXPECT_EQ(rm.hidden_until, std::nullopt);
    EXPECT_EQ(demandes(store), (std::vector<Demande>{{"snooze", m.id, 4, 3600}}));
}

TEST_F(Moteur, ReporterAUnMoment) {
    // The wait is counted in whole seconds and never goes below zero: 1999 ms gives 1, 999 ms
    // gives 0, and an hour ago gives 0, not -3600. Zero goes with an active reminder, whereas
    // creer leaves the same 999 ms case scheduled.
    const struct {
        Instant moment;
        Statut status;
        std::int64_t secondes;
    } cas[] = {
        {T0 + minutes{30}, Statut::snoozed, 1800},   {T0 + milliseconds{1999}, Statut::snoozed, 1},
        {T0 + milliseconds{999}, Statut::active, 0}, {T0, Statut::active, 0},
        {T0 - hours{1}, Statut::active, 0},
    };
    for (const auto& c : cas) {
        Rappel m = miroir("m", 2, Statut::active);
        Rappel r = moteur.reporter_a(m.id, c.moment);
        EXPECT_EQ(std::tie(r.kind, r.status), std::tuple(Nature::reminder, c.status))
            << iso(c.moment);
        EXPECT_EQ(iso(r.due_at), iso(c.moment));
        EXPECT_EQ(demandes(store), (std::vector<Demande>{{"snooze", m.id, 2, c.secondes}}))
            << iso(c.moment);
        // Empties the queue, as the next case reuses the same mirror and expects to find its own
        // action alone.
        for (const auto& a : store.pending_actions()) store.complete_action(a.action_id);
    }
}

TEST_F(Moteur, TerminerQueueUnAccuseSeulementPourUnMiroir) {
    Rappel l = moteur.creer("local", "", T0);
    moteur.fermer(l.id, 10);
    // Finishing also clears the hiding left by fermer, and the kind stays a reminder.
    Rappel fini = moteur.terminer(l.id);
    EXPECT_EQ(std::tie(fini.status, fini.kind), std::tuple(Statut::done, Nature::reminder));
    EXPECT_EQ(fini.hidden_until, std::nullopt);
    EXPECT_TRUE(store.pending_actions().empty());

    Rappel m = miroir("m", 7);
    moteur.terminer(m.id);
    EXPECT_EQ(demandes(store), (std::vector<Demande>{{"acknowledge", m.id, 7, std::nullopt}}));
    auto actions = store.pending_actions();
    ASSERT_EQ(actions.size(), 1u);
    // The text form of a UUID: 36 characters with the hyphens, and the version digit at index 14,
    // here 4 for a random one.
    EXPECT_EQ(actions[0].action_id.size(), 36u);
    EXPECT_EQ(actions[0].action_id[14], '4');
    EXPECT_EQ(store.get(m.id)->status, Statut::done);
}

TEST_F(Moteur, SupprimerQueueAvantDEffacer) {
    Rappel m = miroir("m", std::nullopt);
    Rappel l = moteur.creer("local");
    // The record is returned as it was before its removal. The queued action outlives the row, so
    // it must carry the id itself; a mirror without a version queues one without a version.
    EXPECT_EQ(moteur.supprimer(m.id), m);
    EXPECT_EQ(moteur.supprimer(l.id).body, "local");
    EXPECT_TRUE(store.lister().empty());
    EXPECT_EQ(demandes(store),
              (std::vector<Demande>{{"delete", m.id, std::nullopt, std::nullopt}}));
}

TEST_F(Moteur, FermerPuisAfficherTout) {
    Rappel r = moteur.creer("x", "", T0);
    Rappel autre = moteur.creer("y", "", T0);
    // Zero minutes is raised to one, so the hiding ends at 10:01. Closing only hides: the status
    // stays active. Unlike a snooze, 45 minutes is accepted.
    Rappel ferme = moteur.fermer(r.id, 0);
    EXPECT_EQ(ferme.hidden_until, test::h("2026-09-08T10:01:00Z"));
    EXPECT_EQ(ferme.status, Statut::active);
    EXPECT_EQ(moteur.fermer(autre.id, 45).hidden_until, test::h("2026-09-08T10:45:00Z"));
    EXPECT_TRUE(moteur.visibles().empty());
    // At 10:00:59 both are still hidden. One second later the end of the first hiding is reached
    // and r shows again, while `autre` waits until 10:45.
    maintenant += seconds{59};
    EXPECT_TRUE(moteur.tick().empty());
    maintenant += seconds{1};
    EXPECT_EQ(ids(moteur.visibles()), std::vector<std::string>{r.id});
    // Gives 2 although r is already visible: a hiding whose end has passed still counts until it
    // is cleared. The second call finds none left.
    EXPECT_EQ(moteur.afficher_tout(), 2);
    EXPECT_EQ(moteur.visibles().size(), 2u);
    EXPECT_EQ(moteur.afficher_tout(), 0);
    EXPECT_TRUE(store.pending_actions().empty());
}

// The action and the write it goes with are one transaction: a refused write leaves neither.
TEST(MoteurFichier, UneEcritureRefuseeNeLaisseNiChangementNiAction) {
    test::TempHome home;
    fs::path chemin = home.data() / "pinlet.sqlite3";
    Storage store(chemin);
    MoteurRappels moteur(store, [] { return T0; });
    store.upsert(Rappel({.body = "alerte",
                         .source = "qova_core",
                         .remote_id = "m",
                         .remote_version = 3,
                         .id = "m"}));
    {
        // The trigger makes just the update to `done` fail, so terminer breaks off on that write
        // and the test can see whether the acknowledgement was kept. The block closes this
        // connection before the engine writes.
        SQLite::Database db(chemin, SQLite::OPEN_READWRITE);
        db.exec(
            "CREATE TRIGGER refus BEFORE UPDATE ON reminders WHEN NEW.status = 'done' "
            "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    }
    EXPECT_NE(message_de([&] { moteur.terminer("m"); }).find("disque plein"), std::string::npos);
    EXPECT_EQ(store.get("m")->status, Statut::scheduled);
    EXPECT_TRUE(demandes(store).empty());
}

// Due texts that do not read (written by older versions or by hand) stay in the file as they are;
// the tick takes them as reached, and the records read them as no due time.
TEST(MoteurFichier, UneEcheanceIllisibleEnBaseSonneAuTick) {
    test::TempHome home;
    fs::path chemin = home.data() / "pinlet.sqlite3";
    Storage store(chemin);
    MoteurRappels moteur(store, [] { return T0; });
    // All three start with a valid time one second ahead; `futur` stays so and shows that the tick
    // does not simply activate everything.
    for (const char* id : {"illisible", "mois-13", "futur"})
        store.upsert(Rappel({.body = id, .due_at = test::h("2026-09-08T10:00:01Z"), .id = id}));
    {
        // Raw SQL is needed because a record holds its due time as an instant, not as text. Both
        // texts would sort after the current date if compared as strings, so the tick has to parse
        // them to take them as reached.
        SQLite::Database db(chemin, SQLite::OPEN_READWRITE);
        db.exec("UPDATE reminders SET due_at = 'bientôt' WHERE id = 'illisible'");
        db.exec("UPDATE reminders SET due_at = '2026-13-01T00:00:00Z' WHERE id = 'mois-13'");
    }
    EXPECT_EQ(store.get("illisible")->due_at, std::nullopt);
    moteur.tick();
    EXPECT_EQ(store.get("illisible")->status, Statut::active);
    EXPECT_EQ(store.get("mois-13")->status, Statut::active);
    EXPECT_EQ(store.get("futur")->status, Statut::scheduled);
}

// What lets an idle memo skip its refresh: the version moves with every commit, its own or
// another connection's (another process), and only then.
TEST(MoteurFichier, LaVersionNeChangeQuApresUneEcriture) {
    test::TempHome home;
    const fs::path chemin = home.data() / "pinlet.sqlite3";
    Storage store(chemin);
    MoteurRappels moteur(store, [] { return T0; });
    const VersionBase depart = store.version();
    // Two reads, which must leave the version where it was; otherwise refreshing would itself
    // cause the next refresh.
    moteur.visibles();
    moteur.instantane();
    EXPECT_EQ(store.version(), depart);

    moteur.creer("ici");
    const VersionBase apres_ici = store.version();
    EXPECT_NE(apres_ici, depart);
    // The snapshot carries the version it belongs to, so a caller can later compare it with
    // store.version() and skip reading again.
    EXPECT_EQ(moteur.instantane().version, apres_ici);

    // A second store object on the same file stands for another process: its commit must move the
    // version this store reports.
    Storage(chemin).upsert(Rappel({.body = "ailleurs", .id = "ailleurs"}));
    EXPECT_NE(store.version(), apres_ici);

    Storage memoire(":memory:");
    const VersionBase vide = memoire.version();
    memoire.upsert(Rappel({.body = "x", .id = "x"}));
    EXPECT_NE(memoire.version(), vide);
}

// The tick activates what a background thread keeps rescheduling; neither may undo the other.
TEST(MoteurFichier, TickEtModificationSimultanesNePerdentRien) {
    test::TempHome home;
    Storage store(home.data() / "pinlet.sqlite3");
    std::atomic<std::int64_t> secondes{0};
    // The clock moves on by one second at each reading, from whichever thread, hence the atomic
    // counter.
    MoteurRappels moteur(store, [&] { return T0 + seconds{secondes++}; });
    const std::string id = moteur.creer("v0", "", T0 + hours{1}).id;
    std::atomic<bool> fin{false};
    std::thread tic([&] {
        while (!fin) moteur.tick();
    });
    std::vector<std::string> perdus;
    for (int i = 1; i <= 60; ++i) {
        std::string body = "v" + std::to_string(i);
        // Due about one second past the counter, so the ticks reach it almost at once and their
        // activation competes with the edits. The short sleep leaves them time to run.
        moteur.modifier(id, body, T0 + seconds{secondes + 1});
        std::this_thread::sleep_for(milliseconds(2));
        // A tick that wrote back a whole record read before the edit would bring the old body
        // back, and the lost text is noted here.
        if (store.get(id)->body != body) perdus.push_back(body);
    }
    // Set before the join, since the tick thread loops until it sees this flag.
    fin = true;
    tic.join();
    EXPECT_EQ(perdus, std::vector<std::string>{});
    EXPECT_EQ(store.get(id)->body, "v60");
}

}  // namespace
}  // namespace qova::core
