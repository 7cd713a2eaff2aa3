// The saved-positions file and the placement computed from it.
#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "ui/placement.h"
#include "ui/positions.h"

using qova::test::ecrire_fichier;
using qova::test::lire_fichier;
using qova::test::TempHome;
using namespace qova::ui;

// Checks the JSON file that keeps one geometry per window id, then the arithmetic that turns a
// stored geometry into one that fits the screen. Positions reads its file when built and writes it
// at each set, so a second object on the same path shows what really reached the disk. An id also
// carries a layout mark, saved with it; the placement takes that mark as a flag deciding whether
// the stored size is kept or enlarged. The placement functions take plain numbers and need no
// display.
TEST(Positions, FirstSaveWritesTheExactFormatAndReadsBack) {
    TempHome home;
    // The directory "sous" does not exist yet; the first save has to create it.
    auto chemin = home.state() / "sous" / "positions.json";
    Positions p(chemin);
    EXPECT_FALSE(p.get(CLE_POSITION));
    EXPECT_FALSE(p.marque(CLE_POSITION));
    p.set(CLE_POSITION, 1550, 60, 330, 470);
    EXPECT_EQ(lire_fichier(chemin),
              R"({"principal": [1550, 60, 330, 470], "_mise_en_page": {"principal": 2}})");
    // No temporary file may remain beside the saved one.
    EXPECT_FALSE(std::filesystem::exists(home.state() / "sous" / "positions.tmp"));

    p.set("é", 1, 2, 3, 4);
    p.set(CLE_POSITION, 5, 6, 7, 8);
    EXPECT_EQ(
        lire_fichier(chemin),
        R"({"principal": [5, 6, 7, 8], "\u00e9": [1, 2, 3, 4], "_mise_en_page": {"principal": 2, "\u00e9": 2}})");
    Positions relu(chemin);
    EXPECT_EQ(relu.get("é"), (Geometrie{1, 2, 3, 4}));
    EXPECT_EQ(relu.get(CLE_POSITION), (Geometrie{5, 6, 7, 8}));
    EXPECT_TRUE(relu.marque(CLE_POSITION));
}

TEST(Positions, MalformedFilesReadAsEmpty) {
    // One bad value spoils the whole file: even where principal itself is well formed, a wrong
    // _mise_en_page makes both the geometry and the mark read as absent. 4294967297 is 2^32 + 1,
    // which would pass for 1 if it were cut to 32 bits.
    const std::vector<std::string> fichiers = {
        "",
        "{",
        "[]",
        "null",
        "\xff\xfe garbage",
        R"({"principal": "abc"})",
        R"({"principal": [1, 2, "x", 4]})",
        R"({"principal": [1, 2, 3, 4], "_mise_en_page": 3})",
        R"({"principal": [1, 2, 3, 4], "_mise_en_page": ["principal"]})",
        R"({"principal": [1, 2, 3, 4], "_mise_en_page": {"principal": "deux"}})",
        // Numbers no int holds.
        R"({"principal": [1e300, 2, 3, 4]})",
        R"({"principal": [4294967297, 2, 3, 4]})",
        R"({"principal": [1, 2, 3, 4], "_mise_en_page": {"principal": -1e20}})",
    };
    TempHome home;
    auto chemin = home.state() / "positions.json";
    for (const auto& contenu : fichiers) {
        ecrire_fichier(chemin, contenu);
        Positions p(chemin);
        EXPECT_FALSE(p.get(CLE_POSITION)) << contenu;
        EXPECT_FALSE(p.marque(CLE_POSITION)) << contenu;
        p.set(CLE_POSITION, 1, 2, 300, 400);  // the next save rewrites the file whole
        EXPECT_EQ(Positions(chemin).get(CLE_POSITION), (Geometrie{1, 2, 300, 400})) << contenu;
    }
}

TEST(Positions, ShapesThatStillLoad) {
    TempHome home;
    auto chemin = home.state() / "positions.json";
    // A list of the wrong length costs that id alone, unlike a value of the wrong type, and
    // "autre" still loads. Its 1.9 is truncated to 1, not rounded to 2.
    ecrire_fichier(chemin,
                   R"({"principal": [1, 2, 3], "autre": [1.9, 2, 3, 4], "_mise_en_page": {}})");
    Positions p(chemin);
    EXPECT_FALSE(p.get(CLE_POSITION));  // three entries: nothing usable for that id
    EXPECT_EQ(p.get("autre"), (Geometrie{1, 2, 3, 4}));
    EXPECT_FALSE(p.marque("autre"));
}

TEST(Positions, AFailedWriteThrowsAndKeepsTheValueInMemory) {
    TempHome home;
    ecrire_fichier(home.state() / "fichier", "x");
    Positions p(home.state() / "fichier" /
                "positions.json");  // parent is a file: no write can work
    // The value is stored in memory before the write is tried, so the exception reports the failed
    // save without losing the new geometry. Callers have to expect the throw.
    EXPECT_THROW(p.set(CLE_POSITION, 1, 2, 300, 400), std::exception);
    EXPECT_EQ(p.get(CLE_POSITION), (Geometrie{1, 2, 300, 400}));
}

TEST(Placement, OnA1920x1080Screen) {
    struct Cas {
        const char* nom;
        std::optional<Geometrie> stockee;
        bool marque;
        Geometrie attendue;
    };
    // The size is settled first, then the position is brought inside the screen. For the bottom
    // edge, y = 1000 with a height of 470 would end at 1470, so y becomes 1080 - 470 = 610. The
    // 2500×1500 window is cut to 1920×1080, which leaves 0,0 as its one possible corner. The
    // unmarked 260×240 grows to the default size, while the marked 280×300 is kept.
    const Cas cas[] = {
        {"nothing stored: top-right corner", std::nullopt, false, {1550, 60, 330, 470}},
        {"off to the right", Geometrie{3000, 100, 330, 470}, true, {1590, 100, 330, 470}},
        {"off to the top-left", Geometrie{-50, -20, 330, 470}, true, {0, 0, 330, 470}},
        {"old layout enlarged once", Geometrie{100, 200, 260, 240}, false, {100, 200, 330, 470}},
        {"current layout kept as chosen",
         Geometrie{100, 200, 280, 300},
         true,
         {100, 200, 280, 300}},
        {"below the minimum", Geometrie{100, 200, 100, 50}, true, {100, 200, 260, 240}},
        {"larger than the screen", Geometrie{500, 500, 2500, 1500}, true, {0, 0, 1920, 1080}},
        {"absurd size from the settings",
         Geometrie{5, 5, 99999999, 99999999},
         true,
         {0, 0, 1920, 1080}},
        {"bottom edge", Geometrie{10, 1000, 330, 470}, true, {10, 610, 330, 470}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(calculer_placement(c.stockee, c.marque, 330, 470, 1920, 1080), c.attendue)
            << c.nom;
    // The width is cut to 300, so the usual right margin would give 300 - 300 - 40 = -40, raised
    // to 0. The height fits: 60 + 470 = 530, under 600.
    EXPECT_EQ(calculer_placement(std::nullopt, false, 330, 470, 300, 600),
              (Geometrie{0, 60, 300, 470}))
        << "a narrow screen keeps the window at its left edge, as wide as the screen";
    EXPECT_EQ(calculer_placement(std::nullopt, false, 99999999, 99999999, 1920, 1080),
              (Geometrie{0, 0, 1920, 1080}))
        << "an absurd default size opens the window over the whole screen";
}

// A dialog of the note window opens over it, wholly on the screen, wherever the window is.
TEST(Placement, ADialogOpensOverTheWindowAndOnTheScreen) {
    struct Cas {
        const char* nom;
        Geometrie fenetre, attendue;
    };
    // The 200×120 dialog is centred across the window and set 80 below its top: x = 800 + (330 -
    // 200) / 2 = 865, y = 300 + 80 = 380. The result is then held inside the screen: at the right
    // edge 1765 becomes 1920 - 200 = 1720, off the left edge -135 becomes 0, and at the bottom
    // 1080 becomes 1080 - 120 = 960.
    const Cas cas[] = {
        {"in the middle", {800, 300, 330, 470}, {865, 380, 200, 120}},
        {"window at the right edge", {1700, 60, 330, 470}, {1720, 140, 200, 120}},
        {"window partly off the left edge", {-200, 60, 330, 470}, {0, 140, 200, 120}},
        {"window at the bottom", {800, 1000, 330, 470}, {865, 960, 200, 120}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(placer_sur_la_fenetre(c.fenetre, 200, 120, 80, 1920, 1080), c.attendue) << c.nom;
}
