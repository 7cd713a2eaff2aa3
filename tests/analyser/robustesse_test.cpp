// Whatever the text, the analyser answers: odd bytes, huge texts, huge counts, many threads.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "analyser/outils.h"
#include "core/texte.h"
#include "core/utf8.h"

namespace qova::core {
namespace {

using namespace std::chrono;
using test::a_l_heure;
using test::texte_de;

const date::time_zone* paris() {
    return date::locate_zone("Europe/Paris");
}
// A fixed now, 09:00 UTC since Paris is at UTC+1 in December, keeps the expected dates independent
// of the day the tests run.
Instant lundi_10h() {
    return a_l_heure(paris(), "2026-12-14 10:00");
}

// PCRE2's own verdict, independent of the analyser's repair.
bool utf8_bien_forme(const std::string& texte) {
    PCRE2_SIZE position = 0;
    int erreur = 0;
    // The pattern itself does not matter. PCRE2_UTF without the no-check option makes pcre2_match
    // validate the whole subject before it searches.
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>("x"), 1, PCRE2_UTF, &erreur, &position, nullptr);
    pcre2_match_data* donnees = pcre2_match_data_create_from_pattern(code, nullptr);
    // The length is passed explicitly, so a NUL byte inside the text does not end it.
    const int r = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(texte.data()), texte.size(), 0, 0,
                              donnees, nullptr);
    pcre2_match_data_free(donnees);
    pcre2_code_free(code);
    // Found or not found both mean that the subject passed validation; ill-formed UTF-8 comes back
    // as another negative code.
    return r >= 0 || r == PCRE2_ERROR_NOMATCH;
}

TEST(Robustesse, LitLeTexteAutourDOctetsInvalides) {
    const auto a =
        analyser("\xff appeler \xc3 Jean demain à 15h \xed\xa0\x80", lundi_10h(), paris());
    // EF BF BD is U+FFFD, the replacement character. ED A0 80 would encode a surrogate, which
    // UTF-8 forbids, so each of its three bytes is replaced separately, while the cut sequence E2
    // 82 below gives a single one.
    EXPECT_EQ(a.body,
              "\xEF\xBF\xBD appeler \xEF\xBF\xBD Jean \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(texte_de(a.due_at), texte_de(a_l_heure(paris(), "2026-12-15 15:00")));
    // A sequence cut short by the end of the text, and an overlong encoding of «/».
    EXPECT_EQ(analyser("note \xe2\x82", lundi_10h(), paris()).body, "note \xEF\xBF\xBD");
    // The literal is split before b, a hexadecimal digit that would otherwise extend the \xaf
    // escape.
    EXPECT_EQ(analyser("a\xc0\xaf"
                       "b",
                       lundi_10h(), paris())
                  .body,
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

TEST(Robustesse, DonneToujoursUnCorpsBienFormeSurDesOctetsAuHasard) {
    using namespace std::string_literals;
    // Some pieces are halves of one character: C3 then A9 makes «é», and F0 9F then 98 80 makes an
    // emoji, so chance builds both well-formed and broken sequences. The s suffix on "\0" keeps
    // the NUL as a one-character string; a plain literal would give an empty one.
    const std::string morceaux[] = {"demain",   " à ",  "15h",    "\xc3",  "\xa9", "\xf0\x9f",
                                    "\x98\x80", " ",    "\t",     ",",     "-",    "dans 3 jours",
                                    "2:05pm",   "\xed", "\0"s,    "lundi", "\xff", "é",
                                    "a las ",   "\x1c", "\u2003", "\u0085"};
    // The seed is fixed and the standard defines the generator's output, so a failing trial number
    // leads back to the same text. The remainder is used below because library distributions may
    // differ between implementations.
    std::mt19937 alea(20261214);
    for (int essai = 0; essai < 3000; ++essai) {
        std::string texte;
        // From 0 to 11 pieces, so the empty text is tried too.
        const int n = static_cast<int>(alea() % 12);
        for (int i = 0; i < n; ++i) texte += morceaux[alea() % std::size(morceaux)];
        const Analyse a = analyser(texte, lundi_10h(), paris());
        ASSERT_TRUE(utf8_bien_forme(a.body)) << essai;
        // Never blank at the edges, never empty unless the text was blank: a reminder can
        // always be made from it.
        ASSERT_EQ(sans_blancs(a.body), a.body) << essai;
        ASSERT_EQ(a.body.empty(), sans_blancs(utf8_repare(texte)).empty()) << essai;
        // The results of these two calls are dropped on purpose: they only have to return without
        // throwing on the same odd texts, with or without a due time.
        contient_indice_temporel(texte);
        rattraper_le_passe(a.due_at, texte, lundi_10h());
    }
}

// The one-pass check agrees with the repair on any bytes, and a checked text is the caller's own
// bytes when they were already well-formed.
TEST(Robustesse, VerifieLUtf8CommeLeReparerait) {
    // The multi-byte faults each break a different rule: ED A0 80 is a surrogate, C0 AF an
    // overlong form, and F4 90 80 80 would be U+110000, just past the last code point.
    const std::string morceaux[] = {"a",
                                    "é",
                                    "\xc3",
                                    "\xa9",
                                    "\xe2\x82",
                                    "\xac",
                                    "\xf0\x9f",
                                    "\x98\x80",
                                    "\xed\xa0\x80",
                                    "\xc0\xaf",
                                    "\xff",
                                    " ",
                                    "\xf4\x90\x80\x80"};
    std::mt19937 alea(19);
    for (int essai = 0; essai < 5000; ++essai) {
        std::string texte;
        const int n = static_cast<int>(alea() % 8);
        for (int i = 0; i < n; ++i) texte += morceaux[alea() % std::size(morceaux)];
        const bool valide = utf8_valide(texte);
        ASSERT_EQ(valide, utf8_repare(texte) == texte) << essai;
        // PCRE2 is the outside judge here: without it, a mistake shared by the check and the
        // repair would go unseen.
        ASSERT_EQ(valide, utf8_bien_forme(texte)) << essai;
        const TexteUtf8 verifie(texte);
        ASSERT_EQ(verifie.vue(), utf8_repare(texte)) << essai;
        if (valide) {
            // Equal addresses show that nothing was copied, so texte must outlive verifie and stay
            // unchanged while the view is in use.
            ASSERT_EQ(verifie.vue().data(), texte.data()) << essai;
        }
    }
}

// Each rule is only tried on a sentence holding one of its words; written oddly, the words
// still reach it: glued to a number or an article, spelt with a letter that matches an ASCII
// one (the long s), in another script's digits, or among more words than are looked at.
TEST(Robustesse, LitLesMotsEcritsAutrement) {
    // The loops give 52 different words, «aa» to «az» then «ba» to «bz», ahead of the only word
    // that carries a date.
    std::string mots;
    for (char a = 'a'; a <= 'b'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b) mots += std::string{a, b, ' '};
    }
    // Named strings, because the table keeps only their c_str() pointers and they must live until
    // the check at the end.
    const std::string longue = mots + "demain réunion", corps_longue = mots + "réunion";
    // U+0669 is an Arabic-Indic nine; 09:00 is already past at Monday 10:00, so Tuesday is
    // expected. In the long-s and «unmois» rows the due time is found although the words stay in
    // the body.
    const test::Cas cas[] = {
        {"rdv 8hpm", "rdv", "2026-12-14 20:00"},
        {"dîner 12oclock", "dîner", "2026-12-14 12:00"},
        {"appeler Sam demain dusoir", "appeler Sam", "2026-12-15 19:00"},
        {"le \u017famedi 8h", "le \u017famedi 8h", "2026-12-19 08:00"},
        {"cita à \u0669h", "cita", "2026-12-15 09:00"},
        {"dans unmois", "dans unmois", "2027-01-14 10:00"},
        {longue.c_str(), corps_longue.c_str(), "2026-12-15 09:00"},
    };
    test::verifier(cas, paris());
}

TEST(Robustesse, TraiteDesTextesDeCentMilleCaracteres) {
    // Most entries put a long run of spaces between the start of a possible match and a character
    // that does not continue it, where a backtracking pattern could retry the run from many
    // positions. Entries 2 and 5 are read by index below, so new ones belong at the end.
    const std::string longs[] = {
        std::string(100000, 'a'),
        std::string(100000, ' '),
        "rdv demain à 15h " + std::string(99980, 'x'),
        "9" + std::string(99998, ' ') + "x",
        "à 9" + std::string(99990, ' ') + ",",
        "à 9h" + std::string(99990, ' ') + ",",
        "x" + std::string(99998, ' ') + "y",
        "8h" + std::string(99990, ' ') + ",",
        "dans 1 h" + std::string(99990, ' ') + ",",
        "le 14" + std::string(99990, ' ') + "x",
        "tonight at 9" + std::string(99980, ' ') + ",",
        std::string(99990, ' ') + "x a",
        [] {
            // Each repeat is 7 bytes, «à» taking two, and holds a clock time of its own: 14286
            // repeats, 100002 bytes, with as many candidates to weigh.
            std::string s;
            while (s.size() < 100000) s += "à 1 a ";
            return s;
        }(),
        [] {
            // 50000 bare numbers, each of which could begin a clock time but has no «h», colon or
            // am/pm after it.
            std::string s;
            while (s.size() < 100000) s += "9 ";
            return s;
        }(),
    };
    for (const std::string& texte : longs) {
        const Analyse a = analyser(texte, lundi_10h(), paris());
        // Holds because these texts are well-formed: repairing a stray byte would turn one byte
        // into three.
        EXPECT_LE(a.body.size(), texte.size());
        EXPECT_EQ(a.body.empty(), texte.find_first_not_of(' ') == std::string::npos);
    }
    EXPECT_EQ(texte_de(analyser(longs[2], lundi_10h(), paris()).due_at),
              texte_de(a_l_heure(paris(), "2026-12-15 15:00")));
    // Read to the end, not given up half-way through the run of spaces.
    EXPECT_EQ(texte_de(analyser(longs[5], lundi_10h(), paris()).due_at),
              texte_de(a_l_heure(paris(), "2026-12-15 09:00")));
}

// A duration whose end no timestamp can hold is left in the body, with no due time.
TEST(Robustesse, LaisseDansLeCorpsUneDureeHorsDesDatesRepresentables) {
    const Instant maintenant = lundi_10h();
    const Instant dernier = Instant{sys_days{year{10000} / 1 / 1}} - microseconds{1};
    // Dividing two durations gives a plain count, rounded down. The last microsecond allowed is at
    // the end of 31 December 9999, so this many days lands on that day at 09:00 UTC, and one more
    // passes into year 10000.
    const auto jours_restants = (dernier - maintenant) / days{1};
    const std::string dedans = "dans " + std::to_string(jours_restants) + " jours";
    const std::string dehors = "dans " + std::to_string(jours_restants + 1) + " jours";
    EXPECT_EQ(analyser(dedans, maintenant, paris()).due_at, maintenant + days{jours_restants});
    // 18446744073709551617 is 2^64 + 1: a 64-bit count that wrapped round would read it as 1 hour
    // and give a believable due time.
    const std::string enormes[] = {dehors, "in 99999999999999999999999999 minutes",
                                   "appeler dans 18446744073709551617 h demain"};
    for (const std::string& texte : enormes) {
        const Analyse a = analyser(texte, maintenant, paris());
        EXPECT_EQ(a.due_at, std::nullopt) << texte;
        EXPECT_TRUE(contient_indice_temporel(a.body)) << texte;
    }
    // The «demain» that follows is not used as a fallback either: the sentence stays whole.
    EXPECT_EQ(analyser(enormes[2], maintenant, paris()).body,
              "appeler dans 18446744073709551617 h demain");
}

TEST(Robustesse, AnalyseDepuisPlusieursFilsALaFois) {
    const std::string phrases[] = {"appeler Jean dans 10 min",
                                   "Réunion vendredi 9h",
                                   "mañana a las 15h",
                                   "dinner 6:30 pm",
                                   "rappelle-moi d'appeler Paul à 9h",
                                   "el martes que viene comprar pan",
                                   "Acheter du pain"};
    // Worked out on one thread before the others start, then only read, so the threads share it
    // without a lock.
    std::vector<Analyse> attendus;
    for (const auto& p : phrases) attendus.push_back(analyser(p, lundi_10h(), paris()));
    // Threads only count mismatches here, and the single assertion runs after they have all ended.
    std::atomic<int> ecarts{0};
    std::vector<std::thread> fils;
    for (int f = 0; f < 8; ++f) {
        // f is captured by value because the loop changes it while earlier threads are still
        // running.
        fils.emplace_back([&, f] {
            for (int i = 0; i < 400; ++i) {
                // The shift by f makes threads work on different sentences at the same time:
                // thread 0 starts at sentence 0, thread 3 at sentence 3.
                const std::size_t k = (i + f) % std::size(phrases);
                const Analyse a = analyser(phrases[k], lundi_10h(), paris());
                if (a.body != attendus[k].body || a.due_at != attendus[k].due_at) ++ecarts;
                // Index 6 is «Acheter du pain», the only sentence without a time hint; the number
                // has to follow it if the list is reordered.
                if (!contient_indice_temporel(phrases[k]) && k != 6) ++ecarts;
            }
        });
    }
    // Joining comes before the count is read and before the captured locals go away; destroying a
    // thread still joinable would end the program.
    for (auto& f : fils) f.join();
    EXPECT_EQ(ecarts.load(), 0);
}

}  // namespace
}  // namespace qova::core
