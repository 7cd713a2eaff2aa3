// The program as `cmake --install` lays it out, then moved elsewhere, run without the resource
// variable the other tests set: it must find its desktop module, translations and font from
// its own place, and leave the desktop's files where the desktop looks for them.
#include <cstdlib>

#include "memo_fixture.h"

namespace qova::test {
namespace {

class Installe : public Memo {
  protected:
    void SetUp() override {
        const fs::path construction = fs::path(binaire_qova()).parent_path();
        const fs::path avant = home_.root() / "installe-ici";
        const auto r =
            executer({"cmake", "--install", construction.string(), "--prefix", avant.string()}, {},
                     {}, 120s);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // Moved after installation: nothing may point back to the prefix it was installed to.
        fs::rename(avant, prefixe_);
        binaire_ = (prefixe_ / "bin" / "qova-memo").string();
        // A text only the installed copy holds: seeing it proves which folder was read.
        const fs::path fr = prefixe_ / "share" / "qova-memo" / "i18n" / "fr.json";
        auto textes = nlohmann::ordered_json::parse(lire_fichier(fr));
        textes["liste.vide"] = VIDE_INSTALLE;
        ecrire_fichier(fr, textes.dump(2, ' ', false));
        ::unsetenv("QOVA_SHARE_DIR");
        Memo::SetUp();
    }

    Resultat installe(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{binaire_};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return executer(argv, env_);
    }

    static constexpr const char* VIDE_INSTALLE = "Rien de prévu dans {app} installé.";
    const fs::path prefixe_ = home_.root() / "deplace";
};

TEST_F(Installe, RunShowsTheWindowInItsLanguageAndHandwritingFont) {
    // The empty list's text: from the installed translations, in the font shipped beside them.
    const auto vide = attendre_widget(avec_app(VIDE_INSTALLE));
    ASSERT_TRUE(vide) << lire_fichier(home_.root() / "sortie.txt");
    EXPECT_EQ(vide->police, "Patrick Hand");

    const auto note = installe({"note", "appeler", "Jean", "dans", "10", "min"});
    ASSERT_EQ(note.status, 0) << note.err;
    EXPECT_NE(note.out.find("  reminder  scheduled  "), std::string::npos) << note.out;
    EXPECT_TRUE(attendre_widget("appeler Jean"));
    EXPECT_NE(installe({"liste"}).out.find(" appeler Jean"), std::string::npos);
    const auto aide = installe({"--help"});
    EXPECT_EQ(aide.status, 0);
    EXPECT_NE(aide.out.find("lance le mémo sur le bureau"), std::string::npos) << aide.out;
}

TEST_F(Installe, DesktopFilesAreWhereTheDesktopLooksThemUp) {
    const fs::path share = prefixe_ / "share";
    // Launchers find the entry by its name, its Icon= name in the hicolor theme at every size
    // the theme lists, the manual by section, bash-completion the file named as the command.
    const std::string entree = lire_fichier(share / "applications" / "qova-memo.desktop");
    EXPECT_NE(entree.find("\nIcon=qova-memo\n"), std::string::npos) << entree;
    EXPECT_NE(entree.find("\nExec=qova-memo run\n"), std::string::npos);
    for (const int taille : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string dossier = std::to_string(taille) + "x" + std::to_string(taille);
        EXPECT_TRUE(fs::exists(share / "icons" / "hicolor" / dossier / "apps" / "qova-memo.png"))
            << dossier;
    }
    EXPECT_TRUE(fs::exists(share / "man" / "man1" / "qova-memo.1.gz"));
    EXPECT_TRUE(fs::exists(share / "bash-completion" / "completions" / "qova-memo"));
    const auto metainfo = share / "metainfo" / "example.qova_tech.qova_memo.metainfo.xml";
    EXPECT_NE(lire_fichier(metainfo).find(">qova-memo.desktop</launchable>"), std::string::npos);
}

}  // namespace
}  // namespace qova::test
