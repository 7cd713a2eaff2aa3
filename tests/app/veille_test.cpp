// An idle memo's tick does nothing unless something can have changed what it shows.
#include "app/veille.h"

#include <gtest/gtest.h>

namespace qova::app {
namespace {

using namespace std::chrono;

const core::Instant T0 = core::Instant{sys_days{year{2026} / 9 / 8}} + hours{10} + seconds{20};

TEST(Veille, UnTickNATravailQueSiQuelqueChoseAPuChanger) {
    Veille veille;
    const core::VersionBase v1{5, 2};
    EXPECT_TRUE(veille.a_faire(v1, T0)) << "the first tick always refreshes";

    core::Instantane vue;
    vue.version = v1;
    vue.prochain = T0 + seconds{30};
    veille.vu(vue, T0);

    struct Cas {
        const char* quoi;
        core::VersionBase version;
        core::Instant maintenant;
        bool travail;
    };
    for (const Cas& c : {
             Cas{"nothing new, same minute", v1, T0 + seconds{5}, false},
             Cas{"another process committed", {6, 2}, T0 + seconds{5}, true},
             Cas{"this process committed", {5, 3}, T0 + seconds{5}, true},
             Cas{"the announced moment came", v1, T0 + seconds{30}, true},
             Cas{"a new minute (labels)", v1, T0 + seconds{40}, true},
         })
        EXPECT_EQ(veille.a_faire(c.version, c.maintenant), c.travail) << c.quoi;

    vue.prochain.reset();
    veille.vu(vue, T0);
    EXPECT_FALSE(veille.a_faire(v1, T0 + seconds{39})) << "nothing announced, nothing to do";
}

// An idle memo sleeps until its next work: the announced moment to the microsecond (a
// reminder rings at its due second) or the turn of the minute, whichever comes first.
TEST(Veille, LeReveilEstLeMomentAnnonceOuLaMinuteSuivante) {
    const core::Instant minute = T0 + seconds{40};  // 10:01:00
    struct Cas {
        const char* quoi;
        std::optional<core::Instant> annonce;
        core::Instant reveil;
    };
    for (const Cas& c : {
             Cas{"nothing announced", std::nullopt, minute},
             Cas{"announced within the minute", T0 + milliseconds{12'345},
                 T0 + milliseconds{12'345}},
             Cas{"announced beyond the minute", T0 + hours{3}, minute},
             Cas{"announced at the turn of the minute", minute, minute},
             Cas{"announced in the past", T0 - seconds{5}, T0 + seconds{1}},
             Cas{"announced for now", T0, T0 + seconds{1}},
         }) {
        Veille veille;
        core::Instantane vue;
        vue.prochain = c.annonce;
        veille.vu(vue, T0);
        EXPECT_EQ(veille.reveil(T0), c.reveil) << c.quoi;
    }
    Veille veille;
    EXPECT_EQ(veille.reveil(minute), minute + minutes{1}) << "on the turn itself: the next one";
}

}  // namespace
}  // namespace qova::app
