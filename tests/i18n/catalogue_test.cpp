/*
 * Compares the translation files with what the sources ask of them. The scan reads the .cpp and .h
 * files under src as text and sorts what it finds into literal keys with their placeholder names,
 * keys held in tables, and key beginnings completed at run time. The tests then look these up in
 * every language, compare the languages with one another and fill each text once. The scan works
 * on patterns, so a new way of writing a call or a table of keys must be one it recognises.
 */
#include <filesystem>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "i18n/traduction.h"
#include "support/chemins.h"
#include "support/temp_home.h"

namespace qova::i18n {
namespace {

using Placeholders = std::set<std::string>;
namespace fs = std::filesystem;

// What the sources ask of the catalogue.
struct Usages {
    // Keys passed literally to t(), with the placeholder names the call fills.
    std::map<std::string, Placeholders> appels;
    // Other literals shaped like a key of a namespace t() is called with (tables of keys).
    std::set<std::string> tables;
    // Beginnings of keys completed at run time ("mois." + number).
    std::set<std::string> prefixes;
};

// The text between the parenthesis or brace at `debut` and its match, string literals skipped
// whole.
std::string arguments(const std::string& source, std::size_t debut) {
    int profondeur = 0;
    // The opening character at debut brings the depth to 1, and the text is returned when it falls
    // back to 0: for t("a.b", {{"n", x}}) that is "a.b", {{"n", x}}. Parentheses and braces share
    // one counter. An opening that is never closed gives an empty string.
    for (std::size_t i = debut; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '"') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // literal and brackets inside text are not counted.
            for (++i; i < source.size() && source[i] != '"'; ++i)
                if (source[i] == '\\') ++i;
        } else if (c == '(' || c == '{') {
            ++profondeur;
        } else if ((c == ')' || c == '}') && --profondeur == 0) {
            return source.substr(debut + 1, i - debut - 1);
        }
    }
    return {};
}

// Where the first argument ends: the first comma outside parentheses and braces.
std::size_t fin_premier(const std::string& args) {
    int profondeur = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const char c = args[i];
        if (c == '"') {
            for (++i; i < args.size() && args[i] != '"'; ++i)
                if (args[i] == '\\') ++i;
        } else if (c == '(' || c == '{') {
            ++profondeur;
        } else if (c == ')' || c == '}') {
            --profondeur;
        } else if (c == ',' && profondeur == 0) {
            return i;
        }
    }
    // Without such a comma the whole text is the first argument, and the caller's remainder is
    // empty.
    return args.size();
}

// Records each call's keys and the placeholder names it fills. The character before t( must not
// belong to an identifier, so tr.t( counts and at( does not.
void lire_appels(const std::string& source, Usages& u) {
    // `t` everywhere; `Message{…}` in the layers below, which hand a key to the window.
    static const std::regex appel(R"((^|[^A-Za-z0-9_])(t\(|Message\{))");
    // The second group matches a + after the literal, which marks the beginning of a key rather
    // than a whole one. The re delimiter is needed because the pattern itself contains )".
    static const std::regex litteral(R"re("([a-z0-9_.]+)"(\s*\+)?)re");
    // Takes the name that opens each pair: {{"heure", h}, {"jour", j}} gives heure and jour.
    static const std::regex valeur(R"re(\{\s*"([A-Za-z0-9_]+)"\s*,)re");
    for (std::sregex_iterator it(source.begin(), source.end(), appel), fin; it != fin; ++it) {
        // The last matched character is the opening parenthesis or brace, where arguments() must
        // start.
        const auto parenthese = static_cast<std::size_t>(it->position() + it->length() - 1);
        const std::string args = arguments(source, parenthese);
        const auto coupure = fin_premier(args);
        const std::string premier = args.substr(0, coupure), reste = args.substr(coupure);
        Placeholders noms;
        for (std::sregex_iterator v(reste.begin(), reste.end(), valeur); v != fin; ++v)
            noms.insert((*v)[1]);
        // Every literal of the first argument counts, so a choice such as t(neuf ? "a.x" : "a.y")
        // records both keys with the same names.
        for (std::sregex_iterator l(premier.begin(), premier.end(), litteral); l != fin; ++l) {
            if ((*l)[2].matched)
                u.prefixes.insert((*l)[1]);
            else
                u.appels[(*l)[1]] = noms;
        }
    }
}

Usages usages_dans_les_sources() {
    std::vector<std::string> sources;
    for (const auto& entree :
         fs::recursive_directory_iterator(fs::path(test::dossier_source()) / "src")) {
        const auto ext = entree.path().extension();
        if (ext == ".cpp" || ext == ".h") sources.push_back(test::lire_fichier(entree.path()));
    }
    Usages u;
    for (const auto& source : sources) lire_appels(source, u);
    // The namespaces come from the calls of all files, so the search for table keys has to be a
    // second pass: a table may be read before the call that reveals its namespace.
    std::set<std::string> espaces;
    for (const auto& [cle, noms] : u.appels) espaces.insert(cle.substr(0, cle.find('.')));
    static const std::regex forme(R"re("([a-z_]+)\.([a-z0-9_.]+)")re");
    for (const auto& source : sources)
        for (std::sregex_iterator it(source.begin(), source.end(), forme), fin; it != fin; ++it) {
            const std::string cle = (*it)[1].str() + "." + (*it)[2].str();
            // A dotted literal such as a file name is left out unless its first part is a
            // namespace in use; keys already found in a call are left to the stricter check on
            // placeholders.
            if (espaces.contains((*it)[1]) && !u.appels.contains(cle)) u.tables.insert(cle);
        }
    return u;
}

// Gives the names between braces, each once: "{jour} {mois}" gives jour and mois.
Placeholders noms_dans(const std::string& texte) {
    static const std::regex champ(R"(\{([^{}]*)\})");
    Placeholders noms;
    for (std::sregex_iterator it(texte.begin(), texte.end(), champ), fin; it != fin; ++it)
        noms.insert((*it)[1]);
    return noms;
}

// Guards the scan itself: if its patterns stopped matching, the next test would loop over nothing
// and pass.
TEST(CatalogueTest, TheScanFindsEveryKindOfUse) {
    const auto u = usages_dans_les_sources();
    EXPECT_EQ(u.appels.at("quand.demain"), Placeholders{"heure"});
    EXPECT_EQ(u.appels.at("quand.date"), (Placeholders{"heure", "jour", "mois"}));
    EXPECT_EQ(u.appels.at("voro.valider"), Placeholders{});
    EXPECT_TRUE(u.appels.contains("modif.enregistrer")) << "both keys of a choice";
    EXPECT_TRUE(u.tables.contains("dictee.vosk")) << "a table of keys";
    EXPECT_TRUE(u.prefixes.contains("mois.")) << "a key completed at run time";
}

TEST(CatalogueTest, EveryKeyTheSourcesUseIsInEveryLanguageWithThePlaceholdersItsCallFills) {
    const auto u = usages_dans_les_sources();
    Traductions tr(dossier_traductions());
    for (const auto& langue : LANGUES) {
        const Table& table = tr.charger(langue.code);
        for (const auto& [cle, noms] : u.appels) {
            auto trouve = table.find(cle);
            if (trouve == table.end()) {
                ADD_FAILURE() << langue.code << " lacks " << cle;
                // The key is already reported; going on would read past the end of the table.
                continue;
            }
            // Equality works both ways: a placeholder no call fills fails, and so does a value the
            // text does not use.
            EXPECT_EQ(noms_dans(trouve->second), noms)
                << langue.code << " " << cle << ": " << trouve->second;
        }
        for (const auto& cle : u.tables)
            EXPECT_TRUE(table.contains(cle)) << langue.code << " " << cle;
        for (const auto& prefixe : u.prefixes) {
            // The table is sorted, so the first key not below "mois." is one that starts with it,
            // if there is one.
            auto suivante = table.lower_bound(prefixe);
            EXPECT_TRUE(suivante != table.end() && suivante->first.starts_with(prefixe))
                << langue.code << " has no key " << prefixe << "…";
        }
    }
}

TEST(CatalogueTest, TheLanguagesHaveTheSameKeysAndPlaceholdersAndWellFormedTexts) {
    Traductions tr(dossier_traductions());
    // This reference is still read after the other languages are loaded, so charger() must keep
    // earlier tables in place.
    const Table& reference = tr.charger(LANGUE_DEFAUT);
    // Empty tables would all compare equal and prove nothing.
    ASSERT_FALSE(reference.empty());
    for (const auto& langue : LANGUES) {
        const Table& table = tr.charger(langue.code);
        std::set<std::string> cles, attendues;
        for (const auto& [cle, texte] : table) cles.insert(cle);
        for (const auto& [cle, texte] : reference) attendues.insert(cle);
        EXPECT_EQ(cles, attendues) << langue.code;
        for (const auto& [cle, texte] : table) {
            EXPECT_FALSE(texte.empty()) << langue.code << " " << cle;
            auto modele = reference.find(cle);
            // A key the reference lacks has already failed the comparison of the key sets.
            if (modele != reference.end())
                EXPECT_EQ(noms_dans(texte), noms_dans(modele->second))
                    << langue.code << " " << cle << ": " << texte;
            Valeurs valeurs;
            for (const auto& nom : noms_dans(texte)) valeurs.emplace_back(nom, "x");
            // Fills each placeholder with x, so "{heure} h" becomes "x h" and a brace left over
            // means a badly formed text. The fatal check comes before rempli is dereferenced.
            auto rempli = remplir(texte, valeurs);
            ASSERT_TRUE(rempli) << langue.code << " " << cle << ": malformed braces in " << texte;
            EXPECT_EQ(rempli->find_first_of("{}"), std::string::npos) << langue.code << " " << cle;
        }
    }
}

TEST(CatalogueTest, LanguagesSwitchTheTextsOfTheRealFiles) {
    Traductions tr(dossier_traductions());
    std::set<std::string> textes;
    for (const auto& langue : LANGUES) {
        tr.definir_langue(langue.code);
        textes.insert(tr.t("mois.8"));
    }
    // A language that showed another's text would shrink the set, and a further language with its
    // own word would enlarge it.
    EXPECT_EQ(textes, (std::set<std::string>{"août", "August", "agosto"}));
}

}  // namespace
}  // namespace qova::i18n
