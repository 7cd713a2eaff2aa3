// Which local time the analyser reads: the zone given, or the C library's one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "analyser/outils.h"

namespace qova::core {
namespace {

using test::a_l_heure;
using test::texte_de;

// Sets TZ for the test's length and puts back what was there.
class AvecTZ {
  public:
    explicit AvecTZ(const char* valeur) {
        if (const char* ancien = std::getenv("TZ")) ancien_ = ancien;
        setenv("TZ", valeur, 1);
    }
    ~AvecTZ() {
        if (ancien_) {
            setenv("TZ", ancien_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    std::optional<std::string> ancien_;
};

TEST(Fuseaux, SansFuseauSuitLeTZDuSysteme) {
    const auto* new_york = date::locate_zone("America/New_York");
    const auto* tokyo = date::locate_zone("Asia/Tokyo");
    const Instant maintenant = a_l_heure(new_york, "2026-12-14 10:00");
    {
        AvecTZ tz("America/New_York");
        const Analyse a = analyser("demain à 15h", maintenant);
        EXPECT_EQ(texte_de(a.due_at), texte_de(a_l_heure(new_york, "2026-12-15 15:00")));
    }
    {
        // Changed while the program runs: read again at the next call.
        AvecTZ tz("Asia/Tokyo");
        const Analyse a = analyser("demain à 15h", maintenant);
        EXPECT_EQ(texte_de(a.due_at), texte_de(a_l_heure(tokyo, "2026-12-16 15:00")));
    }
}

// The system zone's offset is kept per hour, but not for an hour in which it changes: Lord
// Howe Island moves its clocks by half an hour, at 15:30 UTC on 3 October 2026. Each call,
// in any order, reads the offset in force at its own instant, as the zone's tables say.
TEST(Fuseaux, SuitUnChangementDHeureAuMilieuDUneHeure) {
    AvecTZ tz("Australia/Lord_Howe");
    const auto* lord_howe = date::locate_zone("Australia/Lord_Howe");
    const Instant changement = lord_howe->get_info(a_l_heure(lord_howe, "2026-09-30 12:00")).end;
    ASSERT_EQ(texte_de(changement), "2026-10-03 15:30:00.000000Z");
    const Instant avant = changement - std::chrono::minutes{10};
    const Instant apres = changement + std::chrono::minutes{10};
    for (const Instant maintenant : {avant, apres, avant, changement, apres}) {
        EXPECT_EQ(texte_de(analyser("demain à 15h", maintenant).due_at),
                  texte_de(analyser("demain à 15h", maintenant, lord_howe).due_at))
            << texte_de(maintenant);
    }
}

TEST(Fuseaux, SansMaintenantPartDeLHeureCourante) {
    const Instant avant = maintenant_utc();
    const Analyse a = analyser("dans 10 min");
    const Instant apres = maintenant_utc();
    ASSERT_TRUE(a.due_at.has_value());
    EXPECT_GE(*a.due_at, avant + std::chrono::minutes{10});
    EXPECT_LE(*a.due_at, apres + std::chrono::minutes{10});
    const Instant passe = avant - std::chrono::minutes{3};
    EXPECT_GT(rattraper_le_passe(passe, "à 9h").value(), apres);
}

// The offset in force at now serves both ways, even when the target day lies after a change:
// «demain à 15h» said on 28 March in Paris (UTC+1) is 14:00 UTC, while the wall clock of
// 29 March (UTC+2) would have said 13:00 UTC.
TEST(Fuseaux, GardeLDecalageDeMaintenantAuPassageALHeureDEte) {
    const auto* paris = date::locate_zone("Europe/Paris");
    const Instant samedi = a_l_heure(paris, "2026-03-28 10:00");
    const Analyse a = analyser("demain à 15h", samedi, paris);
    EXPECT_EQ(texte_de(a.due_at), "2026-03-29 14:00:00.000000Z");
}

}  // namespace
}  // namespace qova::core
