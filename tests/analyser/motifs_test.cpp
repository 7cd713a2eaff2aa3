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
    R"(\b(?:\d{1,2}\s*[h:]|\d{1,2}\s*(?:am|pm)|dans|in|en|dentro|demain|tomorrow|ma[ñn]ana|aujourd|today|hoy|ce soir|tonight|esta noche|matin|morning|midi|noon|après[- ]midi|afternoon|soir|evening|nuit|night|lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche|monday|tuesday|wednesday|thursday|friday|saturday|sunday|lunes|martes|mi[ée]rcoles|jueves|viernes|s[áa]bado|domingo|semaine|week|semana|mois|month|mes\b|prochain|next|pr[óo]ximo|janvier|f[ée]vrier|mars|avril|mai|juin|juillet|ao[ûu]t|septembre|octobre|novembre|d[ée]cembre|january|february|march|april|june|july|august|september|october|november|december|enero|febrero|marzo|abril|mayo\b|junio|julio|agosto|septiembre|setiembre|octubre|noviembre|diciembre|tarde|noche|\d{1,2}/\d{1,2}))";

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
    const Motif heure(HEURE);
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
        "9",     "15",   "\u0661\u0665", "\u0967", "h",      "H",      ":",
        "/",     "am",   "PM",           " ",      "\t",     "\u00a0", "-",
        "x",     "é",    "dans",         "in",     "en",     "demain", "MAÑANA",
        "après", "midi", "soir",         "ce",     "mes",    "mayo",   "Mai",
        "s",     "K",    "aujourd'hui",  "lundi",  "Sábado", "next",   "tarde",
        "noche", "week", "mois",         "mars",   "sept",   "abril"};
    for (const auto& texte : textes_au_hasard(morceaux, 20000)) {
        ASSERT_EQ(contient_indice_temporel(texte), indice_cite.chercher(texte).has_value())
            << "«" << texte << "»";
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

}  // namespace
}  // namespace qova::core
