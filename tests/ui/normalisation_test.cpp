// Text is drawn composed (NFC) while the stored text stays as typed.
#include "ui/normalisation.h"

#include <glib.h>

#include "fenetre_fixture.h"

namespace qova::test {
namespace {

TEST(FormeAffichee, ComposesWhatCanBeComposedAndLeavesTheRest) {
    struct Cas {
        const char* nom;
        std::string entree, attendu;
    };
    const Cas cas[] = {
        {"e + combining acute", "cafe\xCC\x81", "caf\xC3\xA9"},
        {"n + combining tilde, Spanish",
         "man\xCC\x83"
         "ana",
         "ma\xC3\xB1"
         "ana"},
        {"already composed", "d\xC3\xA9j\xC3\xA0", "d\xC3\xA9j\xC3\xA0"},
        {"Hangul jamo", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "\xED\x95\x9C"},
        {"emoji untouched", "\xF0\x9F\x8E\x82 f\xC3\xAAte", "\xF0\x9F\x8E\x82 f\xC3\xAAte"},
        {"invalid UTF-8 returned as is", "caf\xE9", "caf\xE9"},
        {"empty", "", ""},
    };
    for (const auto& c : cas) EXPECT_EQ(ui::forme_affichee(c.entree), c.attendu) << c.nom;
}

// Text made only of code points below U+0300 is drawn without asking GLib: GLib's own
// composition leaves every such character, and every pair of them, as it is, while the first
// combining mark above them does compose.
TEST(FormeAffichee, BelowTheFirstCombiningMarkGlibChangesNothing) {
    const auto nfc = [](const std::string& texte) {
        std::unique_ptr<gchar, decltype(&g_free)> compose(
            g_utf8_normalize(texte.data(), static_cast<gssize>(texte.size()), G_NORMALIZE_NFC),
            g_free);
        return compose ? std::string(compose.get()) : std::string("(invalide)");
    };
    std::vector<std::string> caracteres;
    for (gunichar c = 1; c < 0x300; ++c) {
        char utf8[6];
        caracteres.emplace_back(utf8, g_unichar_to_utf8(c, utf8));
    }
    std::size_t changes = 0;
    std::string premier;
    const auto verifier = [&](const std::string& texte) {
        if (nfc(texte) == texte) return;
        if (changes++ == 0) premier = texte;
    };
    for (const auto& a : caracteres) {
        verifier(a);
        for (const auto& b : caracteres) verifier(a + b);
    }
    EXPECT_EQ(changes, 0u) << "first changed: " << premier;
    EXPECT_NE(nfc("e\xCC\x80"), "e\xCC\x80") << "U+0300 must compose with the letter before it";
}

TEST_F(FenetreTest, BodiesAndConfirmationsAreDrawnComposed) {
    const std::string decompose = "re\xCC\x81union a\xCC\x80 9h";
    const std::string compose = "r\xC3\xA9union \xC3\xA0 9h";
    fenetre->afficher({rappel("s", decompose, core::Statut::active, core::maintenant_utc())}, {},
                      {rappel("n", decompose)});
    tk.attendre(50ms);
    label(compose);
    label("• " + compose);
    fenetre->confirmer("Rappel : " + decompose, 5000);
    EXPECT_EQ(fenetre->meta().option("-text"), "Rappel : " + compose);
}

}  // namespace
}  // namespace qova::test
