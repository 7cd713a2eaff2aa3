// The bounded JSON reader: every outside JSON the program reads goes through it, so a
// hostile document must be refused, never crash the program or fill its memory.
#include <gtest/gtest.h>

#include <string>

#include "core/json_borne.h"
#include "support/temp_home.h"

namespace qova::test {
namespace {

std::string imbrique(int niveaux) {
    return std::string(niveaux, '[') + std::string(niveaux, ']');
}

TEST(JsonBorne, ProfondeurLimitee) {
    EXPECT_EQ(core::lire_json(imbrique(core::PROFONDEUR_JSON_MAX)).size(), 1u);
    EXPECT_THROW(core::lire_json(imbrique(core::PROFONDEUR_JSON_MAX + 1)), core::JsonRefuse);
    // Far past the stack a recursive copy of the tree could take.
    std::string objets;
    for (int i = 0; i < 100000; ++i) objets += R"({"a":)";
    EXPECT_THROW(core::lire_json(objets + "1" + std::string(100000, '}')), core::JsonRefuse);
    EXPECT_THROW(core::lire_json("{ pas du json"), nlohmann::json::parse_error);
}

TEST(JsonBorne, FichierBorneEnTaille) {
    TempHome home;
    const auto chemin = home.root() / "doc.json";
    ecrire_fichier(chemin, R"({"format": 1, "rappels": []})");
    const auto taille = lire_fichier(chemin).size();
    EXPECT_EQ(core::lire_json_fichier(chemin, taille).at("format"), 1);
    EXPECT_THROW(core::lire_json_fichier(chemin, taille - 1), core::JsonRefuse);
    // A valid prefix of a larger file is refused as well.
    ecrire_fichier(chemin, "12345");
    EXPECT_THROW(core::lire_json_fichier(chemin, 2), core::JsonRefuse);

    ecrire_fichier(chemin, imbrique(100000));
    EXPECT_THROW(core::lire_json_fichier(chemin), core::JsonRefuse);
    EXPECT_THROW(core::lire_json_fichier(home.root() / "absent.json"), std::runtime_error);
    // An endless device: refused at once, not read into memory.
    EXPECT_ANY_THROW(core::lire_json_fichier("/dev/zero"));
}

}  // namespace
}  // namespace qova::test
