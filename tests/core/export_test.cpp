/*
 * Writes a store out as one JSON document and reads such documents back into another store. The
 * export side looks at key order, the statuses carried and the layout of the text on disk. The
 * import side starts with a round trip, then feeds in documents that are refused, where the point
 * is which records remain in the store afterwards. Records are taken in list order, and a failure
 * keeps the ones before it, so a failed import can leave part of its list written.
 */
#include "core/storage.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/erreurs.h"
#include "support/horodatage.h"
#include "support/temp_home.h"

namespace qova::core {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

using test::message_de;

// Carries a `produit` and a `format` the import accepts, so a test's outcome depends on its
// records alone. `exporte_le` is left out, which the import does not mind.
json export_de(std::vector<json> rappels) {
    return json{{"produit", "QOVA Zozo"}, {"format", 1}, {"rappels", rappels}};
}

TEST(Export, CarteDansLOrdreAvecTousLesStatuts) {
    Storage store(":memory:");
    store.upsert(Rappel({.body = "fini", .status = Statut::done, .id = "b"}));
    store.upsert(
        Rappel({.body = "annulé", .status = Statut::cancelled, .source = "qova_core", .id = "a"}));
    json e = store.exporter();
    // ordered_json keeps keys in the order they were written, so this list checks the exporter's
    // own order; a plain nlohmann::json would sort them by name.
    std::vector<std::string> cles;
    for (auto& [cle, v] : e.items()) cles.push_back(cle);
    EXPECT_EQ(cles, (std::vector<std::string>{"produit", "format", "exporte_le", "rappels"}));
    EXPECT_EQ(e["produit"], "QOVA Zozo");
    EXPECT_EQ(e["format"], 1);
    EXPECT_TRUE(depuis_iso(e["exporte_le"].get<std::string>()).has_value());
    ASSERT_EQ(e["rappels"].size(), 2u);
    // The expected record is looked up by the id found in the export, so the test does not fix
    // which of the two comes first.
    EXPECT_EQ(e["rappels"][0], store.get(e["rappels"][0]["id"].get<std::string>())->to_dict());
    EXPECT_EQ(Storage(":memory:").exporter()["rappels"], json::array());
}

TEST(Export, FichierIndenteDeuxEspacesSansEchapperLesAccents) {
    test::TempHome home;
    Storage store(":memory:");
    store.upsert(Rappel({.body = "Appeler Zoé 📞", .id = "loc_1"}));
    fs::path chemin = home.root() / "export.json";
    // A longer file is already in place. Without truncation, a run of x would be left behind the
    // JSON, and both the search for it and the parse below would fail.
    test::ecrire_fichier(chemin, std::string(5000, 'x'));
    EXPECT_EQ(store.exporter_fichier(chemin), chemin);
    std::string texte = test::lire_fichier(chemin);
    EXPECT_NE(texte.find("\"body\": \"Appeler Zoé 📞\""), std::string::npos) << texte;
    EXPECT_NE(texte.find("\n  \"format\": 1,\n"), std::string::npos);
    EXPECT_NE(texte.find("\n    {\n      \"body\""), std::string::npos);
    EXPECT_EQ(texte.find("xxxx"), std::string::npos);
    EXPECT_EQ(json::parse(texte)["rappels"][0]["id"], "loc_1");
}

TEST(Import, RelitUnExportEtCompte) {
    Storage source(":memory:");
    source.upsert(Rappel({.body = "un", .due_at = test::h("2026-09-08T10:00:00Z"), .id = "1"}));
    source.upsert(
        Rappel({.body = "deux", .status = Statut::done, .kind = Nature::voro, .id = "2"}));
    Storage cible(":memory:");
    EXPECT_EQ(cible.importer(source.exporter()), 2);
    for (const char* id : {"1", "2"}) {
        Rappel a = *source.get(id), b = *cible.get(id);
        // The two stores may have stamped their writes at different times, so this field is
        // levelled before whole records are compared.
        b.updated_at = a.updated_at;
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(cible.importer(Storage(":memory:").exporter()), 0);
    // A missing `rappels` counts as an empty list, whereas a null one is refused, as
    // RappelsDoitEtreUneListe checks.
    EXPECT_EQ(cible.importer(json{{"format", 1}}), 0);
}

TEST(Import, FormatInconnuNEcritRien) {
    Storage store(":memory:");
    json rappels = json::array({{{"body", "x"}, {"id", "a"}}});
    // The type counts as well as the value: nlohmann::json holds 1.0 equal to the integer 1, so a
    // bare == would let that one through.
    for (json format : {json(2), json("1"), json(1.0), json(true), json(nullptr), json(-1)}) {
        json d{{"format", format}, {"rappels", rappels}};
        EXPECT_EQ(message_de([&] { store.importer(d); }), "Format d'export inconnu") << d.dump();
    }
    EXPECT_EQ(message_de([&] {
                  store.importer(json{{"rappels", rappels}});
              }),
              "Format d'export inconnu");
    EXPECT_EQ(message_de([&] { store.importer(json::array({1})); }), "Format d'export inconnu");
    EXPECT_EQ(store.lister().size(), 0u);
}

TEST(Import, LesElementsAvantLeMauvaisRestentEcrits) {
    const struct {
        json mauvais;
        const char* message;
    } cas[] = {
        {json{{"body", 42}, {"id", "m"}}, "Champ « body » : texte attendu"},
        {json{{"body", "x"}, {"remote_version", "3"}},
         "Champ « remote_version » : entier ou null attendu"},
        {json{{"body", "x"}, {"status", nullptr}}, "Champ « status » : texte attendu"},
        {json{{"body", "   "}}, "Un rappel doit avoir un texte"},
        {json{{"body", "x"}, {"severity", "grave"}}, "Niveau inconnu"},
        {json("pas un objet"), "Un rappel doit être un objet JSON"},
        {json::array(), "Un rappel doit être un objet JSON"},
    };
    for (const auto& c : cas) {
        Storage store(":memory:");
        // The bad record is third of four: a and b are stored before it is reached, and c, though
        // valid, is not.
        json d = export_de({{{"body", "a"}, {"id", "a"}},
                            {{"body", "b"}, {"id", "b"}},
                            c.mauvais,
                            {{"body", "c"}, {"id", "c"}}});
        EXPECT_EQ(message_de([&] { store.importer(d); }), c.message) << c.mauvais.dump();
        std::vector<std::string> ids;
        for (auto& r : store.lister()) ids.push_back(r.id);
        EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"})) << c.mauvais.dump();
    }
}

TEST(Import, ConflitDeBaseGardeLesPrecedents) {
    Storage store(":memory:");
    store.upsert(Rappel({.body = "x", .source = "qova_core", .remote_id = "r", .id = "existant"}));
    // b repeats the source and remote_id pair that `existant` holds under another id, so the write
    // itself fails, not the reading of the record.
    json d = export_de({{{"body", "a"}, {"id", "a"}},
                        {{"body", "b"}, {"id", "b"}, {"source", "qova_core"}, {"remote_id", "r"}},
                        {{"body", "c"}, {"id", "c"}}});
    EXPECT_THROW(store.importer(d), std::runtime_error);
    EXPECT_TRUE(store.get("a").has_value());
    EXPECT_FALSE(store.get("b").has_value());
    EXPECT_FALSE(store.get("c").has_value());
}

TEST(Import, RappelsDoitEtreUneListe) {
    Storage store(":memory:");
    for (json rappels : {json("x"), json(3), json::object(), json(nullptr)}) {
        json d{{"format", 1}, {"rappels", rappels}};
        EXPECT_EQ(message_de([&] { store.importer(d); }), "« rappels » doit être une liste")
            << d.dump();
    }
}

TEST(Import, PardessusGardeSourceEtCreation) {
    Storage store(":memory:");
    store.upsert(Rappel({.body = "ancien",
                         .source = "qova_core",
                         .remote_id = "r",
                         .id = "k",
                         .created_at = test::h("2020-01-01T00:00:00Z")}));
    // Cut to the second so that a stamp kept in whole seconds still passes: an import at 10.7 s
    // stored as 10 would fall below an uncut bound of 10.6.
    auto avant = a_la_seconde(maintenant_utc());
    json d = export_de({{{"body", "nouveau"},
                         {"id", "k"},
                         {"source", "local"},
                         {"remote_id", nullptr},
                         {"created_at", "2030-01-01T00:00:00Z"},
                         {"updated_at", "2030-01-01T00:00:00Z"}}});
    // A replaced record counts too. The body comes from the document, while source, remote_id and
    // created_at keep their stored values, even against an explicit null.
    EXPECT_EQ(store.importer(d), 1);
    Rappel r = *store.get("k");
    EXPECT_EQ(r.body, "nouveau");
    EXPECT_EQ(r.source, "qova_core");
    EXPECT_EQ(r.remote_id, "r");
    EXPECT_EQ(r.created_at, test::h("2020-01-01T00:00:00Z"));
    EXPECT_GE(r.updated_at, avant);
    EXPECT_LE(r.updated_at, maintenant_utc());
}

}  // namespace
}  // namespace qova::core
