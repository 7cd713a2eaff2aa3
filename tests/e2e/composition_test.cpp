// The real program composes only the text that needs it: a window of text typed on a French,
// English or Spanish keyboard never opens GLib; the first combining mark does.
#include "memo_fixture.h"

namespace qova::test {
namespace {

class Composition : public Memo {
  protected:
    // Without a session bus the D-Bus module, which links GLib, stays unloaded.
    void SetUp() override {
        env_ = home_.env();
        env_["QOVA_INSPECTION"] = inspection().string();
        env_["DBUS_SESSION_BUS_ADDRESS"] = "";
        env_["XDG_RUNTIME_DIR"] = "";
        demarrer_avec(R"({"langue": "fr", "onboarding_fait": true})");
    }
};

TEST_F(Composition, GlibIsOpenedByTheFirstTextThatNeedsComposing) {
    const auto glib_ouverte = [&] {
        return lire_fichier("/proc/" + std::to_string(programme_->pid()) + "/maps")
                   .find("libglib-2.0") != std::string::npos;
    };

    const std::string latin = "crème brûlée señor";
    ASSERT_EQ(cli({"note", latin, "--dans", "2h"}).status, 0);
    ASSERT_TRUE(attendre_widget(latin));
    EXPECT_FALSE(glib_ouverte());

    const std::string decompose = "cafe\xCC\x81 noir";  // e + combining acute
    ASSERT_EQ(cli({"note", decompose, "--dans", "2h"}).status, 0);
    EXPECT_TRUE(attendre_widget("café noir"));
    EXPECT_TRUE(glib_ouverte());
    EXPECT_NE(ligne_de(decompose), "") << "the stored text was changed";
}

}  // namespace
}  // namespace qova::test
