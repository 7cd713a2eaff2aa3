// The alarm of the alerts channel, played into a file-backed ALSA device, with the channel's
// timers driven by the test instead of waited for.
#include "ui/canal_alertes.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/attente.h"
#include "support/temp_home.h"

namespace qova::ui {
namespace {

namespace fs = std::filesystem;

core::Rappel sonnant(const std::string& id, core::Niveau severite) {
    core::ChampsRappel champs;
    champs.body = id;
    champs.id = id;
    champs.severity = severite;
    champs.status = core::Statut::active;
    return core::Rappel(champs);
}

class CanalAlertesTest : public ::testing::Test {
  protected:
    CanalAlertesTest() {
        // Each sound goes to a file of its own (son.raw, son.raw.0001, …): plays can be counted.
        test::ecrire_fichier(home_.root() / ".asoundrc",
                             "pcm.!default { type file; slave.pcm \"null\"; file \"" +
                                 son_.string() + "\"; format \"raw\"; truncate false }\n");
        tk_.figer_minuteurs();
    }

    int fichiers() {
        int n = 0;
        for (const auto& f : fs::directory_iterator(home_.root()))
            n += f.path().filename().string().rfind("son.raw", 0) == 0;
        return n;
    }

    // Whether the device received exactly one more sound since it had received `joues`.
    bool a_sonne(int& joues) {
        const bool sonne = test::attendre_que([&] { return fichiers() > joues; });
        return sonne && fichiers() == ++joues;
    }

    std::optional<tk::Minuteur> repetition() {
        for (const auto& [minuteur, ms] : tk_.minuteurs_en_attente())
            if (ms == CanalAlertes::REPETITION_URGENTE_MS) return minuteur;
        return std::nullopt;
    }

    // A refresh as the controller makes it: the list compared with the one before.
    void rafraichir(CanalAlertes& canal, std::vector<core::Rappel> sonnent) {
        core::Instantane vue;
        vue.sonnent = std::move(sonnent);
        canal.notifier(vue, suivi_.comparer(vue.sonnent));
    }

    test::TempHome home_;
    core::SuiviSonnerie suivi_;
    fs::path son_ = home_.root() / "son.raw";
    tk::Interpreteur tk_;
};

TEST_F(CanalAlertesTest, AnUrgentReminderRepeatsTheAlarmTenTimesAtMostWhileItRings) {
    CanalAlertes canal(tk_, {}, {.notification = false, .son = true});
    int joues = 0;
    rafraichir(canal, {sonnant("normal", core::Niveau::normal)});
    ASSERT_TRUE(a_sonne(joues)) << "no sample reached the device";
    EXPECT_FALSE(repetition()) << "a normal reminder sounds once";

    rafraichir(canal,
               {sonnant("normal", core::Niveau::normal), sonnant("urgent", core::Niveau::urgent)});
    ASSERT_TRUE(a_sonne(joues));
    for (int n = 1; n <= CanalAlertes::REPETITIONS_URGENTES_MAX; ++n) {
        const auto suivante = repetition();
        ASSERT_TRUE(suivante) << "repetition " << n << " not scheduled";
        tk_.echoir(*suivante);
        EXPECT_TRUE(a_sonne(joues)) << "repetition " << n << " played nothing";
    }
    EXPECT_FALSE(repetition()) << "more than ten repetitions";

    // A new urgent reminder starts the count again; it stops as soon as none rings.
    rafraichir(canal,
               {sonnant("urgent", core::Niveau::urgent), sonnant("urgent2", core::Niveau::urgent)});
    ASSERT_TRUE(a_sonne(joues));
    rafraichir(canal, {sonnant("normal", core::Niveau::normal)});
    const auto derniere = repetition();
    ASSERT_TRUE(derniere);
    tk_.echoir(*derniere);
    EXPECT_FALSE(repetition());
}

}  // namespace
}  // namespace qova::ui
