// Reading a model's free text, its due time, and the prompt sent with every sentence.
#include "ai/extraction.h"
#include <gtest/gtest.h>
#include "ai/contexte.h"

#include "outils.h"

namespace qova::ai {
namespace {

TEST(Extraction, FindsTheObjectInTheModelsText) {
    struct Cas {
        std::string texte;
        std::optional<ReponseIA> attendu;
    };
    const Cas cas[] = {
        {"Bien sûr !\n```json\n{\"body\": \"Appeler Pierre\", \"title\": \"Pierre\", \"due_at\": "
         "\"2026-09-08T14:00:00+02:00\", \"severity\": \"important\"}\n```\nAutre chose ?",
         ReponseIA{"Appeler Pierre", "Pierre", "2026-09-08T14:00:00+02:00",
                   core::Niveau::important}},
        {R"({"body": "a", "due_at": "2026-09-08T12:00:00Z", "severity": "critique"})",
         ReponseIA{"a", "", "2026-09-08T12:00:00Z", core::Niveau::normal}},
        {R"({"body": "a", "due_at": " 2026-09-08 ", "title": null})",
         ReponseIA{"a", "", " 2026-09-08 ", core::Niveau::normal}},
        {R"({"body": "a", "due_at": "2026-09-08T14:00"})",
         ReponseIA{"a", "", "2026-09-08T14:00", core::Niveau::normal}},
        {R"({"body": "a", "due_at": "demain"})",
         ReponseIA{"a", "", std::nullopt, core::Niveau::normal}},
        {R"({"body": "a", "due_at": ""})", ReponseIA{"a", "", std::nullopt, core::Niveau::normal}},
        {R"({"body": "a", "due_at": null})",
         ReponseIA{"a", "", std::nullopt, core::Niveau::normal}},
        {R"({"body": "a", "due_at": 1700000000})",
         ReponseIA{"a", "", std::nullopt, core::Niveau::normal}},
        {"pas d'accolade", std::nullopt},
        {"{pas du json}", std::nullopt},
        {"} à l'envers {", std::nullopt},
        {R"([{"body": "a"}, {"body": "b"}])", std::nullopt},
        {R"({"body": "   "})", std::nullopt},
        {R"({"body": null})", std::nullopt},
        {R"({"title": "sans corps"})", std::nullopt},
        {std::string(80, '{') + std::string(80, '}'), std::nullopt},
    };
    for (const auto& c : cas) EXPECT_EQ(_extraire_json(c.texte), c.attendu) << c.texte;
}

TEST(Extraction, ADueTimeWithoutOffsetIsALocalTime) {
    test::a_paris();
    struct Cas {
        const char* due_at;
        std::optional<const char*> utc;
    };
    const Cas cas[] = {
        {"2026-12-15T14:00:00+01:00", "2026-12-15T13:00:00Z"},
        {"2026-12-15T14:00:00Z", "2026-12-15T14:00:00Z"},
        {"2026-12-15T14:00:00-05:00", "2026-12-15T19:00:00Z"},
        // Local: winter, summer, and a date alone at local midnight.
        {"2026-12-15T14:00:00", "2026-12-15T13:00:00Z"},
        {" 2026-07-15T14:00 ", "2026-07-15T12:00:00Z"},
        {"2026-12-16", "2026-12-15T23:00:00Z"},
        // Beyond the years a count of nanoseconds holds.
        {"3000-01-01T12:00:00", "3000-01-01T11:00:00Z"},
        {"ce soir", std::nullopt},
    };
    for (const auto& c : cas)
        EXPECT_EQ(core::iso(lire_due_at(c.due_at)),
                  c.utc ? std::optional<std::string>(*c.utc) : std::nullopt)
            << c.due_at;
}

TEST(Contexte, FillsThePromptInTheLocalZone) {
    test::a_paris();
    EXPECT_EQ(_contexte(test::MAINTENANT), test::CONTEXTE_PARIS);

    setenv("TZ", "America/New_York", 1);
    const std::string ny = _contexte(*core::depuis_iso("2026-07-05T03:30:00Z"));
    EXPECT_NE(ny.find("Nous sommes samedi 04/07/2026 23:30 (fuseau de l'utilisateur : EDT, "
                      "décalage -04:00)."),
              std::string::npos)
        << ny;
    EXPECT_NE(ny.find("\"2026-09-08T14:00:00-04:00\""), std::string::npos);
    test::a_paris();
}

}  // namespace
}  // namespace qova::ai
