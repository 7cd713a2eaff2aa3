/*
 * Checks how a Rappel is built, validated, written to JSON and read back, then how it answers
 * questions about its state. Records come either from the typed constructor or from
 * Rappel::from_dict, and refusals are compared by the exact text of the std::invalid_argument they
 * throw. Time-dependent answers are asked at the fixed instant T0, so they don't depend on the
 * clock; defaults taken from the clock are bounded by readings made around the call. The tests
 * share no mutable state and can run in any order.
 */
#include "core/rappel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/erreurs.h"
#include "support/horodatage.h"

namespace qova::core {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono;

// Midnight UTC plus ten hours, so 2026-09-08T10:00:00Z. The date texts in the tables below are
// chosen around this instant, often one second to either side.
const Instant T0 = Instant{sys_days{year{2026} / 9 / 8}} + hours{10};

// Only the refusal of a value counts.
std::string message_de(const std::function<void()>& f) {
    return test::message_de<std::invalid_argument>(f);
}

TEST(Rappel, NouveauPrendLesValeursParDefaut) {
    // Both bounds go through a_la_seconde because created_at carries whole seconds: a raw start of
    // 10:00:00.7 would be later than a stamp of 10:00:00 and fail the comparison.
    auto avant = a_la_seconde(maintenant_utc());
    Rappel r({.body = "Acheter du pain"});
    auto apres = a_la_seconde(maintenant_utc());
    EXPECT_EQ(r.kind, Nature::reminder);
    EXPECT_EQ(r.status, Statut::scheduled);
    EXPECT_EQ(r.severity, Niveau::normal);
    EXPECT_EQ(r.source, "local");
    EXPECT_EQ(r.title, "");
    // Four characters of "loc_" and twenty hexadecimal digits make 24.
    EXPECT_EQ(r.id.size(), 24u);
    EXPECT_TRUE(r.id.starts_with("loc_")) << r.id;
    // The search starts at index 4, past the prefix, whose letters "l" and "o" are not
    // hexadecimal. Finding nothing means the rest is lower-case hexadecimal.
    EXPECT_EQ(r.id.find_first_not_of("0123456789abcdef", 4), std::string::npos) << r.id;
    EXPECT_GE(r.created_at, avant);
    EXPECT_LE(r.created_at, apres);
    EXPECT_EQ(r.updated_at, r.created_at);
    // The same text twice still gives two ids, so an id can't be derived from the body alone.
    EXPECT_NE(Rappel({.body = "x"}).id, Rappel({.body = "x"}).id);
}

TEST(Rappel, RetireLesBlancsAutourDuTexte) {
    EXPECT_EQ(Rappel({.body = "  Acheter du pain \t\n"}).body, "Acheter du pain");
    // The bytes are the UTF-8 forms of the no-break space U+00A0 and the narrow no-break space
    // U+202F, which an ASCII-only trim would leave in place. The literal is split because the "Ac"
    // of "Acheter" would otherwise be read as more digits of the \xA0 escape.
    EXPECT_EQ(Rappel({.body = "\xC2\xA0"
                              "Acheter du pain\xE2\x80\xAF"})
                  .body,
              "Acheter du pain");
    // Trimming touches the ends only; the double space inside stays.
    EXPECT_EQ(Rappel({.body = "  a  b  "}).body, "a  b");
}

TEST(Rappel, ValideDansLOrdreAnnonce) {
    // The checks run in the order text, severity, status, kind, and the first failure gives the
    // message. Rows with two faults prove it: "grave" with "perdu" reports the severity, "perdu"
    // with "note" reports the status. Fields a row omits keep valid defaults, so no other fault
    // interferes.
    const struct {
        std::string body;
        std::string_view severity = "normal", status = "scheduled", kind = "reminder";
        const char* message;
    } cas[] = {
        {.body = "   ", .message = "Un rappel doit avoir un texte"},
        {.body = "\xC2\xA0\n", .message = "Un rappel doit avoir un texte"},
        {.body = "", .severity = "grave", .message = "Un rappel doit avoir un texte"},
        {.body = "x", .severity = "grave", .status = "perdu", .message = "Niveau inconnu"},
        {.body = "x", .severity = "Urgent", .message = "Niveau inconnu"},
        {.body = "x", .status = "perdu", .kind = "note", .message = "Statut inconnu"},
        {.body = "x", .kind = "note", .message = "Nature inconnue"},
    };
    for (const auto& c : cas) {
        // These cases go through from_dict because the typed constructor takes enumerators and
        // can't be given an unknown word.
        EXPECT_EQ(message_de([&] {
                      Rappel::from_dict(json{{"body", c.body},
                                             {"severity", c.severity},
                                             {"status", c.status},
                                             {"kind", c.kind}});
                  }),
                  c.message)
            << c.body;
    }
    // The constructor applies the same text rule on its own, without the JSON path.
    EXPECT_EQ(message_de([&] { Rappel r({.body = "   "}); }), "Un rappel doit avoir un texte");
}

TEST(Rappel, DictGardeLOrdreDesChampsEtRevientALIdentique) {
    Rappel r({.body = "Réunion",
              .title = "Alerte",
              .severity = Niveau::urgent,
              .status = Statut::active,
              .due_at = test::h("2026-09-08T14:00:00Z"),
              .source = "qova_core",
              .remote_id = "a-1",
              .remote_version = 7,
              .kind = Nature::reminder});
    // json is ordered_json here, so iterating gives the keys in the order to_dict inserted them.
    // The plain nlohmann::json would sort them and hide a change of order.
    json d = r.to_dict();
    std::vector<std::string> cles;
    for (auto& [cle, valeur] : d.items()) cles.push_back(cle);
    EXPECT_EQ(cles,
              (std::vector<std::string>{"body", "title", "severity", "status", "due_at", "source",
                                        "remote_id", "remote_version", "hidden_until", "kind", "id",
                                        "created_at", "updated_at"}));
    // An unset optional field is still written, as null, so the key list doesn't depend on which
    // values are present.
    EXPECT_TRUE(d["hidden_until"].is_null());
    EXPECT_EQ(d["remote_version"], 7);
    // An unknown key must neither be refused nor alter the record: the comparison below still
    // expects equality with the original.
    d["inconnue"] = "ignorée";
    EXPECT_EQ(Rappel::from_dict(d), r);
}

TEST(Rappel, FromDictCompleteLesClesManquantes) {
    Rappel r = Rappel::from_dict(json{{"body", "Lire"}, {"due_at", nullptr}});
    EXPECT_TRUE(r.id.starts_with("loc_"));
    EXPECT_EQ(r.status, Statut::scheduled);
    EXPECT_EQ(r.due_at, std::nullopt);
    // A default Horodatage would mean the missing creation time was left unset instead of being
    // filled in.
    EXPECT_NE(r.created_at, Horodatage{});
    EXPECT_EQ(r.updated_at, r.created_at);
}

TEST(Rappel, FromDictRefuseCeQuiNEstPasUnRappel) {
    // Null is judged field by field: for body it counts as a missing text, for status, title and
    // id it is a type error, and for due_at or remote_version the messages name it as allowed.
    // Numbers aren't converted either: 7.5 is not cut to 7, and "7" is not parsed.
    // 18446744073709551615 is 2^64-1, an integer but above the signed 64-bit maximum, hence its
    // separate message.
    const struct {
        json dict;
        const char* message;
    } cas[] = {
        {json{{"title", "sans texte"}}, "Un rappel doit avoir un texte"},
        {json{{"body", nullptr}}, "Un rappel doit avoir un texte"},
        {json{{"body", "x"}, {"status", "perdu"}}, "Statut inconnu"},
        {json{{"body", 12}}, "Champ « body » : texte attendu"},
        {json{{"body", json::array({"x"})}}, "Champ « body » : texte attendu"},
        {json{{"body", "x"}, {"status", nullptr}}, "Champ « status » : texte attendu"},
        {json{{"body", "x"}, {"severity", 2}}, "Champ « severity » : texte attendu"},
        {json{{"body", "x"}, {"kind", false}}, "Champ « kind » : texte attendu"},
        {json{{"body", "x"}, {"title", nullptr}}, "Champ « title » : texte attendu"},
        {json{{"body", "x"}, {"remote_version", "7"}},
         "Champ « remote_version » : entier ou null attendu"},
        {json{{"body", "x"}, {"remote_version", 7.5}},
         "Champ « remote_version » : entier ou null attendu"},
        {json{{"body", "x"}, {"remote_version", 18446744073709551615ULL}},
         "Champ « remote_version » : entier sur 64 bits attendu"},
        {json{{"body", "x"}, {"due_at", 1757340000}}, "Champ « due_at » : texte ou null attendu"},
        {json{{"body", "x"}, {"id", nullptr}}, "Champ « id » : texte attendu"},
        {json{{"body", "x"}, {"created_at", json::object()}},
         "Champ « created_at » : texte attendu"},
        {json::array({"x"}), "Un rappel doit être un objet JSON"},
        {json("x"), "Un rappel doit être un objet JSON"},
    };
    for (const auto& c : cas) {
        // The dumped input identifies the failing row, since several rows share a message.
        EXPECT_EQ(message_de([&] { Rappel::from_dict(c.dict); }), c.message) << c.dict.dump();
    }
}

TEST(Rappel, EcheanceLitDueAt) {
    // 12:00 at +02:00 is 10:00 UTC, so the offset must be applied for the result to equal T0.
    Rappel r({.body = "x", .due_at = test::h("2026-09-08T12:00:00+02:00")});
    EXPECT_EQ(r.echeance(), T0);
    r.due_at.reset();
    EXPECT_EQ(r.echeance(), std::nullopt);
}

// Timestamps are read once, at the edge: any ISO form comes in to the second and goes out in the
// store's own form; one that does not read counts as absent (an unreadable hiding hides nothing,
// an unreadable due time rings at once), or as now for the creation time a record cannot lack.
TEST(Rappel, FromDictLitLesHorodatagesUneFois) {
    const auto avant = a_la_seconde(maintenant_utc());
    Rappel r = Rappel::from_dict(json{{"body", "x"},
                                      {"status", "active"},
                                      {"due_at", "2026-09-08T14:00:00.900+02:00"},
                                      {"hidden_until", "plus tard"},
                                      {"created_at", "hier"},
                                      {"updated_at", "2026-09-08 14:00"}});
    // 14:00:00.900 at +02:00 is 12:00:00.900 UTC; the fraction is dropped, leaving T0 plus two
    // hours.
    EXPECT_EQ(r.due_at, a_la_seconde(T0 + hours{2}));
    EXPECT_EQ(r.hidden_until, std::nullopt);
    EXPECT_TRUE(r.visible(T0));
    EXPECT_GE(r.created_at, avant);
    const json d = r.to_dict();
    EXPECT_EQ(d["due_at"], "2026-09-08T12:00:00Z");
    // The input "2026-09-08 14:00" has no offset and no seconds: it is taken as UTC and completed
    // with zero seconds.
    EXPECT_EQ(d["updated_at"], "2026-09-08T14:00:00Z");
    EXPECT_EQ(Rappel::from_dict(json{{"body", "x"}, {"due_at", "demain"}}).due_at, std::nullopt);
}

TEST(Rappel, VisibleSelonStatutEtMasquage) {
    // Only an active record can be visible, and its hiding ends at the very second named: at T0,
    // 10:00:01 still hides while 10:00:00 no longer does.
    const struct {
        Statut status;
        std::optional<std::string> hidden_until;
        bool visible;
    } cas[] = {
        {Statut::active, std::nullopt, true},
        {Statut::active, "2026-09-08T10:00:01Z", false},
        {Statut::active, "2026-09-08T10:00:00Z", true},
        {Statut::active, "2026-09-08T09:59:59Z", true},
        {Statut::scheduled, std::nullopt, false},
        {Statut::snoozed, std::nullopt, false},
        {Statut::done, std::nullopt, false},
        {Statut::cancelled, std::nullopt, false},
    };
    for (const auto& c : cas) {
        Rappel r(
            {.body = "x", .status = c.status, .hidden_until = test::h_ou_rien(c.hidden_until)});
        EXPECT_EQ(r.visible(T0), c.visible)
            << texte(c.status) << " " << c.hidden_until.value_or("-");
    }
}

TEST(Rappel, AVenirSeulementPourUnRappelEnAttente) {
    // Both conditions are needed: the kind must be reminder and the status scheduled or snoozed.
    // The voro rows use those same two statuses, so only the kind can make them false.
    const struct {
        Nature kind;
        Statut status;
        bool a_venir;
    } cas[] = {
        {Nature::reminder, Statut::scheduled, true}, {Nature::reminder, Statut::snoozed, true},
        {Nature::reminder, Statut::active, false},   {Nature::reminder, Statut::done, false},
        {Nature::voro, Statut::scheduled, false},    {Nature::voro, Statut::snoozed, false},
    };
    for (const auto& c : cas) {
        Rappel r({.body = "x", .status = c.status, .kind = c.kind});
        EXPECT_EQ(r.a_venir(), c.a_venir) << texte(c.kind) << " " << texte(c.status);
    }
}

TEST(Rappel, EstLocalEtEstVoro) {
    Rappel r({.body = "x"});
    EXPECT_TRUE(r.est_local());
    EXPECT_FALSE(r.est_voro());
    // The fields are changed on the existing record, so the answers must follow their current
    // values and not what was known at construction.
    r.source = "qova_core";
    r.kind = Nature::voro;
    EXPECT_FALSE(r.est_local());
    EXPECT_TRUE(r.est_voro());
}

TEST(Echu, EcheanceAbsenteIllisibleOuAtteinte) {
    EXPECT_TRUE(echu(std::nullopt, T0));
    // An unreadable due time counts as reached, so a damaged date rings instead of staying silent
    // forever.
    EXPECT_TRUE(echu("demain", T0));
    EXPECT_TRUE(echu("2026-09-08T10:00:00Z", T0));
    // 11:59 at +02:00 is 09:59 UTC, a minute before T0, although its clock time reads later than
    // 10:00.
    EXPECT_TRUE(echu("2026-09-08T11:59:00+02:00", T0));
    EXPECT_FALSE(echu("2026-09-08T10:00:01Z", T0));
    // Without an offset the text is read as UTC, one second after T0. The false result also proves
    // it was read, since an unreadable text would give true.
    EXPECT_FALSE(echu("2026-09-08 10:00:01", T0));
}

TEST(Rappel, FormesTexteDesEnumerations) {
    // value() throws if a listed text is not recognised, so a gap between table and parser fails
    // the test here.
    for (std::size_t i = 0; i < STATUTS.size(); ++i)
        EXPECT_EQ(texte(statut_depuis(STATUTS[i]).value()), STATUTS[i]);
    for (std::size_t i = 0; i < NIVEAUX.size(); ++i)
        EXPECT_EQ(texte(niveau_depuis(NIVEAUX[i]).value()), NIVEAUX[i]);
    for (std::size_t i = 0; i < NATURES.size(); ++i)
        EXPECT_EQ(texte(nature_depuis(NATURES[i]).value()), NATURES[i]);
    // The round trips above would still pass if two texts were swapped between enumerators; these
    // fixed pairs tie a name to its text.
    EXPECT_EQ(texte(Statut::cancelled), "cancelled");
    EXPECT_EQ(texte(Niveau::urgent), "urgent");
    EXPECT_EQ(texte(Nature::voro), "voro");
    // Only the exact text form is known: no case folding, no trimming.
    for (std::string_view autre : {"", "Active", " done", "acknowledged", "note", "grave"}) {
        // The words go through all three parsers, so a word must be unknown to each of them, not
        // just to the one it resembles.
        EXPECT_EQ(statut_depuis(autre), std::nullopt) << autre;
        EXPECT_EQ(niveau_depuis(autre), std::nullopt) << autre;
        EXPECT_EQ(nature_depuis(autre), std::nullopt) << autre;
    }
}

}  // namespace
}  // namespace qova::core
