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

}  // namespace
}  // namespace qova::app
