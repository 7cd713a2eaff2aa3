// One running application per user through the named mutex, seen from a second process.
#include <gtest/gtest.h>

#include <process.h>

#include "app/verrou_instance.h"
#include "support.h"

namespace {

TEST(VerrouInstance, UnSecondProcessTrouveLePremierTantQuIlTientLeMutex) {
    qova::test::DossierTemporaire d;
    EXPECT_EQ(qova::test::lancer_seconde_instance(d.chemin()), 0);
    {
        qova::app::VerrouInstance premier(d.chemin());
        ASSERT_EQ(premier.instance_active(), std::nullopt);
        ASSERT_TRUE(premier.prendre());
        EXPECT_EQ(qova::test::lire(premier.fichier()), std::to_string(::_getpid()));
        EXPECT_EQ(qova::test::lancer_seconde_instance(d.chemin()), 1);
        // Even without its pid file the mutex says that an instance runs.
        std::filesystem::remove(premier.fichier());
        EXPECT_EQ(qova::test::lancer_seconde_instance(d.chemin()), 2);
    }
    EXPECT_EQ(qova::test::lancer_seconde_instance(d.chemin()), 0);
}

TEST(VerrouInstance, LibererRetireSonFichierEtRendLeNom) {
    qova::test::DossierTemporaire d;
    qova::app::VerrouInstance premier(d.chemin());
    ASSERT_EQ(premier.instance_active(), std::nullopt);
    ASSERT_TRUE(premier.prendre());
    qova::app::VerrouInstance second(d.chemin());
    EXPECT_EQ(second.instance_active(), ::_getpid());
    premier.liberer();
    EXPECT_FALSE(std::filesystem::exists(premier.fichier()));
    EXPECT_EQ(second.instance_active(), std::nullopt);
}

}  // namespace
