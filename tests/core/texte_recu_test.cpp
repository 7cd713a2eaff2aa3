// Text from servers, cleaned before it is stored and shown.
#include "core/texte_recu.h"

#include <string>

#include <gtest/gtest.h>

namespace qova::core {
namespace {

using namespace std::string_literals;

TEST(TexteRecu, ControlAndInvisibleFormatCharactersGoAndBreaksBecomeSpaces) {
    struct Cas {
        std::string recu, attendu;
    };
    const Cas cas[] = {
        // A NUL would cut the text where C strings (and Tk) end it.
        {"Payer\0 le loyer"s, "Payer le loyer"},
        {"ligne\nsuivante\r\n\tfin", "ligne suivante   fin"},
        {"NEL\xC2\x85 et LS\xE2\x80\xA8 et PS\xE2\x80\xA9", "NEL  et LS  et PS"},
        {"\x1B[2J\x07"
         "effacé",
         "[2Jeffacé"},
        {"C1\xC2\x9B"
         "31m",
         "C131m"},
        // A right-to-left override would show "exe.txt" for "txt.exe"; isolates and embeddings
        // reorder the same way.
        {"facture\xE2\x80\xAEtxt.exe", "facturetxt.exe"},
        {"\xE2\x81\xA6isolé\xE2\x81\xA9 \xE2\x80\xAA"
         "emb\xE2\x80\xAC",
         "isolé emb"},
        // A byte-order mark, zero-width space, word joiner and soft hyphen show as nothing.
        {"\xEF\xBB\xBFRappel", "Rappel"},
        {"in\xE2\x80\x8Bvi\xE2\x81\xA0si\xC2\xAD"
         "ble",
         "invisible"},
        // Emoji sequences keep their joiner; accents, CJK and emoji stay.
        {"famille \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", "famille 👨‍👩"},
        {"  café 東京 🕒  ", "café 東京 🕒"},
        // Bytes that are not UTF-8 are repaired, not passed on.
        {"a\xFF"
         "b\xC3",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"\0\n\xE2\x80\xAE"s, ""},
    };
    for (const auto& c : cas) EXPECT_EQ(texte_recu(c.recu), c.attendu) << c.recu;
}

TEST(TexteRecu, OnlyPlainPrintableIdentifiersAreReadable) {
    for (const std::string id : {"a-1", "alerte:42/x", "café", "../x", "uuid 7"})
        EXPECT_TRUE(identifiant_lisible(id)) << id;
    for (const std::string id : {""s, "a\0../b"s, "a\nb"s, " a"s, "a\xE2\x80\xAE"s, "a\xFF"s,
                                 "\xEF\xBB\xBF"
                                 "a"s})
        EXPECT_FALSE(identifiant_lisible(id)) << id;
}

}  // namespace
}  // namespace qova::core
