// The test-only widget inspection: off by default, literal texts, real screen geometry.
#include "ui/inspection.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "ui/tk/interpreteur.h"

namespace qova::ui {
namespace {

using test::lire_fichier;

TEST(Inspection, OffUnlessTheVariableNamesAFile) {
    test::TempHome home;
    ::unsetenv("QOVA_INSPECTION");
    tk::Interpreteur interp;
    inspecter_si_demande(interp);
    EXPECT_TRUE(std::filesystem::is_empty(home.root()));
}

TEST(Inspection, DescribesEachWidgetWithItsLiteralText) {
    test::TempHome home;
    const auto fichier = home.root() / "widgets.tsv";
    const auto piege = home.root() / "piege";
    ::setenv("QOVA_INSPECTION", fichier.c_str(), 1);
    tk::Interpreteur interp;
    interp.eval({"toplevel", ".t"});
    interp.eval({"wm", "geometry", ".t", "+40+50"});
    const std::string texte = "[exec touch " + piege.string() + "]\n$HOME {";
    interp.eval({"label", ".t.l", "-text", texte});
    interp.eval({"pack", ".t.l"});
    interp.eval({"frame", ".t.f"});
    interp.eval({"menu", ".t.m", "-tearoff", 0});
    interp.eval({".t.m", "add", "command", "-label", "Cinq\tminutes"});
    interp.eval({".t.m", "add", "separator"});
    interp.eval({".t.m", "add", "command", "-label", "Choisir"});
    interp.eval({"update"});
    interp.eval({"focus", "-force", ".t.l"});
    inspecter_si_demande(interp);
    ::unsetenv("QOVA_INSPECTION");

    const std::string contenu = lire_fichier(fichier);
    const std::string attendu_debut = ".t.l\tLabel\t1\t";
    const auto ligne = contenu.find(attendu_debut);
    ASSERT_NE(ligne, std::string::npos) << contenu;
    const std::string fin = contenu.substr(ligne, contenu.find('\n', ligne) - ligne);
    // The line break of the text is flattened so that one widget stays one line.
    EXPECT_NE(fin.find("\t[exec touch " + piege.string() + "] $HOME {\t"), std::string::npos)
        << fin;
    // Last, the family the label's font really resolves to, not the name it asked for.
    EXPECT_TRUE(fin.ends_with("\t" + interp.eval({"font", "actual", "TkDefaultFont", "-family"})))
        << fin;
    // Screen position: the window was placed at +40+50 and the label sits inside it.
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(fin.c_str() + attendu_debut.size(), "%d\t%d", &x, &y), 2);
    EXPECT_GE(x, 40);
    EXPECT_GE(y, 50);
    EXPECT_NE(contenu.find(".t.f\tFrame\t0\t"), std::string::npos) << "unpacked frame not viewable";
    // Menu entries, one line each, the tab of a label flattened like a line break.
    EXPECT_NE(contenu.find(".t.m#0\tcommand\t0\t"), std::string::npos) << contenu;
    EXPECT_NE(contenu.find("\tCinq minutes\n"), std::string::npos);
    EXPECT_NE(contenu.find(".t.m#1\tseparator\t"), std::string::npos);
    EXPECT_NE(contenu.find(".t.m#2\tcommand\t"), std::string::npos);
    EXPECT_TRUE(contenu.ends_with("\nfocus\t.t.l\n")) << contenu;
    EXPECT_FALSE(std::filesystem::exists(piege));
    EXPECT_FALSE(std::filesystem::exists(home.root() / "widgets.tsv.tmp"));
}

}  // namespace
}  // namespace qova::ui
