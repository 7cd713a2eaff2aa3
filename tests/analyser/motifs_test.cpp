// The clock-time patterns are written to run in linear time, and the time-hint pattern to be
// searched quickly; they must still match exactly what the quoted plain forms match (the bare
// clock time with its am/pm after ":MM"), groups included.
#include <gtest/gtest.h>

#include <random>

#include "core/analyseur.h"
#include "core/motif.h"
#include "core/motifs_temps.h"
#include "core/texte_temps.h"

namespace qova::core {
namespace {

const char* const HEURE_CITEE =
    R"(\b(?:à|a|vers|at|around|a las|a la)\s*(\d{1,2})\s*(?:[h:]\s*(\d{2})?)?\s*(am|pm|h)?\b)";
const char* const HEURE_NUE_CITEE =
    R"(\b(\d{1,2})\s*(?:h\s*(\d{2})?|:(\d{2})(?:\s*(am|pm))?|\s*(am|pm))\b)";

const char* const INDICE_CITE =
    R"(\b(?:\d{1,2}\s*[h:]|\d{1,2}\s*(?:am|pm)|dans|in|en|dentro|demain|tomorrow|ma[ñn]ana|aujourd|today|hoy|ce soir|tonight|esta noche|matin|morning|midi|noon|mediod[íi]a|minuit|midnight|medianoche|après[- ]midi|afternoon|soir|evening|nuit|night|lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche|monday|tuesday|wednesday|thursday|friday|saturday|sunday|lunes|martes|mi[ée]rcoles|jueves|viernes|s[áa]bado|domingo|semaine|week|semana|mois|month|mes\b|prochain|next|pr[óo]ximo|janvier|f[ée]vrier|mars|avril|mai|juin|juillet|ao[ûu]t|septembre|octobre|novembre|d[ée]cembre|january|february|march|april|june|july|august|september|october|november|december|enero|febrero|marzo|abril|mayo\b|junio|julio|agosto|septiembre|setiembre|octubre|noviembre|diciembre|tarde|noche|\d{1,2}/\d{1,2}))";

// Random texts made of `morceaux`, the same ones for every run.
template <std::size_t N>
std::vector<std::string> textes_au_hasard(const std::string (&morceaux)[N], int nombre) {
    std::mt19937 alea(1214);
    std::vector<std::string> textes;
    for (int essai = 0; essai < nombre; ++essai) {
        std::string texte;
        const int n = 1 + static_cast<int>(alea() % 10);
        for (int i = 0; i < n; ++i) texte += morceaux[alea() % N];
        textes.push_back(texte);
    }
    return textes;
}

// Every successive match, as the text of each group (unset groups marked).
std::vector<std::string> releve(const Motif& motif, const std::string& texte) {
    std::vector<std::string> sortie;
    std::size_t depuis = 0;
    while (auto c = motif.chercher(texte, depuis)) {
        for (std::size_t g = 0; g < 6; ++g) {
            sortie.push_back(c->present(g) ? std::string(c->groupe(texte, g)) : "<absent>");
        }
        if (c->fin() == c->debut()) break;
        depuis = c->fin();
    }
    return sortie;
}

TEST(MotifsHeure, TrouventCeQueTrouventLesFormesCitees) {
    const Motif heure_citee(HEURE_CITEE), heure_nue_citee(HEURE_NUE_CITEE);
    const Motif& heure = motifs_temps().heure;
    const Motif& heure_nue = motifs_temps().heure_nue;
    // Digits of other scripts («١٥», «१») and letters whose case partners lie beyond ASCII
    // («K», «s») too.
    const std::string morceaux[] = {
        "à", "a",      "A las", "at",           "vers",   "9", "15", "7",  "00",     "30", "5", "h",
        "H", ":",      "am",    "pm",           "PM",     " ", "  ", "\t", "\u00a0", ",",  ".", "x",
        "é", "demain", "la",    "\u0661\u0665", "\u0967", "K", "s"};
    for (const auto& texte : textes_au_hasard(morceaux, 20000)) {
        ASSERT_EQ(releve(heure, texte), releve(heure_citee, texte)) << "«" << texte << "»";
        ASSERT_EQ(releve(heure_nue, texte), releve(heure_nue_citee, texte)) << "«" << texte << "»";
    }
}

TEST(MotifIndice, TrouveCeQueTrouveLaFormeCitee) {
    const Motif indice_cite(INDICE_CITE);
    const std::string morceaux[] = {
        "9",      "15",       "\u0661\u0665", "\u0967", "h",      "H",      ":",
        "/",      "am",       "PM",           " ",      "\t",     "\u00a0", "-",
        "x",      "é",        "dans",         "in",     "en",     "demain", "MAÑANA",
        "après",  "midi",     "soir",         "ce",     "mes",    "mayo",   "Mai",
        "s",      "K",        "aujourd'hui",  "lundi",  "Sábado", "next",   "tarde",
        "noche",  "week",     "mois",         "mars",   "sept",   "abril",  "mediodía",
        "MINUIT", "midnight", "medianoche",   "mi"};
    for (const auto& texte : textes_au_hasard(morceaux, 20000)) {
        ASSERT_EQ(contient_indice_temporel(texte), indice_cite.chercher(texte).has_value())
            << "«" << texte << "»";
    }
}

// Patterns written for speed (a word start looked for by one character before \b, words
// regrouped by their first letter) against their plain forms: the same matches, groups
// included, beside letters and digits beyond ASCII and letters whose case partners lie beyond
// ASCII («ſ» is an «s», «K» a «k»).
TEST(MotifsRapides, TrouventCeQueTrouventLesFormesSimples) {
    const MotifsTemps& m = motifs_temps();
    const std::string jours =
        "lundi|monday|lunes|mardi|tuesday|martes|mercredi|wednesday|"
        "mi[ée]rcoles|jeudi|thursday|jueves|vendredi|friday|viernes|samedi|"
        "saturday|s[áa]bado|dimanche|sunday|domingo";
    const struct {
        const Motif& rapide;
        std::string simple;
        // Only asked whether it matches, not where.
        bool presence = false;
    } cas[] = {
        {m.demain, R"(\b(?:demain|tomorrow|mañana|manana)\b)"},
        {m.jour_nomme,
         R"(\b(?:le\s+|el\s+|on\s+)?(?:(?:next|this|coming|ce|este|pr[óo]ximo)\s+)?()" + jours +
             R"()(\s+(?:prochain|qui vient|next|pr[óo]ximo|que viene))?\b)"},
        {m.date_chiffres,
         R"(\b(?:(le|el|on|the|du|au|del|al)\s++)?([0-9]{1,2})/([0-9]{1,2})(?:/([0-9]{4}|[0-9]{2}))?\b(?!/))"},
        {m.reste_temporel,
         R"(\b(?:[0-9]{1,2}\s*+[h:](?:\s*+[0-9]{1,2})?|[0-9]{1,2}\s*+(?:am|pm)|[0-9]{1,2}/[0-9]{1,2}|)"
         R"([0-9]{4}[-/.][0-9]{1,2}[-/.][0-9]{1,2}|)"
         R"(the\s++[0-9]{1,2}(?:st|nd|rd|th)|)" +
             std::string(MOTS_TEMPORELS) +
             R"()\b|\b(?:le|el)\s++[0-9]{1,2}(?:er)?\b(?![\s.]*+[0-9])|)"
             R"(\b(?:à|at|a\s++las|a\s++la)\s*+[0-9]{1,2}\b)",
         true},
    };
    const std::string morceaux[] = {
        "le",    "El",          "on",     "the",     "à",    "at",        "a las",
        " ",     "  ",          "\t",     ".",       "/",    "-",         "_",
        "x",     "é",           "ſ",      "K",       "9",    "15",        "\u0967",
        "h",     ":",           "am",     "er",      "th",   "demain",    "MAÑANA",
        "lundi", "Sábado",      "sábado", "viernes", "next", "que viene", "mardi",
        "mars",  "aujourd'hui", "today",  "midi",    "sept", "mayo"};
    const auto textes = textes_au_hasard(morceaux, 20000);
    for (const auto& [rapide, simple, presence] : cas) {
        const Motif forme_simple(simple);
        for (const auto& texte : textes) {
            if (presence) {
                ASSERT_EQ(rapide.chercher(texte).has_value(),
                          forme_simple.chercher(texte).has_value())
                    << simple << " «" << texte << "»";
            } else {
                ASSERT_EQ(releve(rapide, texte), releve(forme_simple, texte))
                    << simple << " «" << texte << "»";
            }
        }
    }
}

// A pattern is compiled on its first search: a faulty one is still refused, at every search.
TEST(Motif, UnMotifFautifEstRefuseASaRecherche) {
    std::string trop_de_groupes;
    for (std::size_t i = 0; i < Correspondance::GROUPES_MAX; ++i) trop_de_groupes += "(a)";
    for (const std::string& source : {std::string("(non fermé"), trop_de_groupes}) {
        const Motif motif(source);
        EXPECT_THROW(motif.chercher("a"), std::logic_error) << source;
        EXPECT_THROW(motif.chercher("a"), std::logic_error) << source;
    }
}

// Past the searches made before the JIT, matches stay the same.
TEST(Motif, LesMemesCorrespondancesAvantEtApresLeJit) {
    const Motif motif(R"((\d+)\s*(h|min))");
    for (unsigned i = 0; i < 3 * Motif::RECHERCHES_AVANT_JIT; ++i) {
        const auto c = motif.chercher("dans 12 min, é 3h", 8);
        ASSERT_TRUE(c) << i;
        EXPECT_EQ(c->groupe("dans 12 min, é 3h", 1), "3") << i;
        EXPECT_EQ(c->groupe("dans 12 min, é 3h", 2), "h") << i;
    }
}

// Edges are trimmed without a search for ASCII characters: the same ones as the pattern's.
TEST(MotifBord, LesBordsAsciiSontCeuxDuMotif) {
    for (int c = 0; c < 0x80; ++c) {
        const std::string bord(1, static_cast<char>(c));
        const bool attendu = motifs_temps().bord.chercher(bord).has_value();
        EXPECT_EQ(rogner_bords(bord + "x" + bord), attendu ? "x" : bord + "x" + bord) << c;
    }
}

std::string en_utf8(char32_t cp) {
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));
    const int suites = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    constexpr unsigned char tete[] = {0xC0, 0xE0, 0xF0};
    std::string s(1, static_cast<char>(tete[suites - 1] | (cp >> (6 * suites))));
    for (int i = suites - 1; i >= 0; --i) s += static_cast<char>(0x80 | ((cp >> (6 * i)) & 0x3F));
    return s;
}

// Whether a text holds a digit is answered without a search for ASCII characters: the answer
// is the unanchored \d search's for every character, after a non-ASCII one too.
TEST(MotifChiffre, ContientChiffreRepondCommeLaRechercheDeD) {
    const Motif chiffre(R"(\d)");
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string texte = "é " + en_utf8(cp) + " x";
        ASSERT_EQ(contient_chiffre(texte), chiffre.chercher(texte).has_value())
            << std::hex << static_cast<std::uint32_t>(cp);
    }
}

}  // namespace
}  // namespace qova::core
