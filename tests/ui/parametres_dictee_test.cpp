// The settings window's Dictation tab on a real Tk, with the real dictation engines.
#include "ui/parametres_dictee.h"
#include "parametres_fixture.h"
#include "speech/modele.h"

namespace qova::test {
namespace {

using Micro = ui::ServicesDictee::Micro;

class OngletDicteeTest : public ParametresTest {
  protected:
    // The real dictation services, with `micros` as the devices found.
    ui::ContexteParametres avec_dictee(std::vector<Micro> micros) {
        auto ctx = contexte();
        ctx.dictee = app::services_dictee(plate->data_dir());
        ctx.dictee->micros = [micros] { return micros; };
        ctx.dictee->telecharger = [this](const ui::tk::Widget&, std::function<void(bool)> fin) {
            fins.push_back(std::move(fin));
        };
        return ctx;
    }
    ui::OngletDictee& onglet(ui::ContexteParametres ctx) {
        auto* d = ouvrir(std::move(ctx)).dictee();
        EXPECT_NE(d, nullptr);
        return *d;
    }
    std::string variable(const ui::tk::Widget& w, const char* option = "-textvariable") {
        return tk.eval({"set", w.option(option)});
    }
    nlohmann::json dictee() { return config()["dictee"]; }
    std::string statut(ui::OngletDictee& o) { return texte(o.champs().statut); }

    std::vector<std::function<void(bool)>> fins;
};

TEST_F(OngletDicteeTest, ReadsTheSectionAndSavesItKeepingWhatItDoesNotShow) {
    ecrire_config(R"({"dictee": {"moteur": "commande", "commande": "cat {wav}", "duree_max": 20,
                      "peripherique": 3, "modele_vosk": "/mes/modeles/fr"}})");
    auto& o = onglet(avec_dictee({{3, "USB Mic"}, {std::nullopt, "pulse"}, {7, "HDA"}}));
    EXPECT_EQ(variable(o.champs().moteurs.at("commande"), "-variable"), "commande");
    EXPECT_EQ(variable(o.champs().commande), "cat {wav}");
    EXPECT_EQ(variable(o.champs().duree), "20");
    EXPECT_EQ(variable(o.champs().micro), "3 USB Mic");
    EXPECT_EQ(texte(o.champs().micros), "3 micro(s) détecté(s)");
    EXPECT_EQ(o.peripherique_choisi(), 3);

    // Durations as the form reads them: 0 means 15, at least 5, beyond the box kept.
    for (const auto& [tape, stocke] : {std::pair{"0", 15}, {"3", 5}, {"90", 90}}) {
        saisir(o.champs().duree, tape);
        invoquer(o.champs().enregistrer);
        EXPECT_EQ(dictee()["duree_max"], stocke) << tape;
    }
    EXPECT_EQ(dictee()["modele_vosk"], "/mes/modeles/fr");
    EXPECT_EQ(dictee()["peripherique"], 3);
    EXPECT_EQ(dictee()["moteur"], "commande");
    EXPECT_EQ(rechargements, 3);

    // An entry without index, and the default entry, both mean no device.
    for (const std::string& entree :
         std::vector<std::string>{"pulse", i18n::t("dictee.micro_defaut")}) {
        saisir(o.champs().micro, entree);
        EXPECT_EQ(o.peripherique_choisi(), std::nullopt) << entree;
        invoquer(o.champs().enregistrer);
        EXPECT_TRUE(dictee()["peripherique"].is_null()) << entree;
    }
    saisir(o.champs().micro, "7 HDA");
    EXPECT_EQ(o.peripherique_choisi(), 7);

    // Not a whole number: the handler fails and nothing is stored.
    const auto avant = dictee();
    saisir(o.champs().duree, "dix");
    EXPECT_THROW(o.champs().enregistrer.appel({"invoke"}), ui::tk::ErreurTk);
    EXPECT_EQ(dictee(), avant);
}

TEST_F(OngletDicteeTest, WithoutTheSavedDeviceItOpensOnTheDefaultAndSavesNone) {
    ecrire_config(R"({"dictee": {"peripherique": 3}})");
    auto& o = onglet(avec_dictee({}));
    EXPECT_EQ(variable(o.champs().micro), i18n::t("dictee.micro_defaut"));
    EXPECT_EQ(texte(o.champs().micros), i18n::t("dictee.aucun_micro"));
    EXPECT_EQ(o.champs().micros.option("-foreground"), ui::ROUGE);
    // The engine defaults to Vosk, the duration to 15.
    EXPECT_EQ(variable(o.champs().moteurs.at("vosk"), "-variable"), "vosk");
    EXPECT_EQ(variable(o.champs().duree), "15");
    invoquer(o.champs().enregistrer);
    EXPECT_TRUE(dictee()["peripherique"].is_null());
    EXPECT_EQ(dictee()["moteur"], "vosk");
}

TEST_F(OngletDicteeTest, TheCheckSaysWhetherTheChosenEngineCanTranscribe) {
    ecrire_config(R"({"dictee": {"moteur": "commande"}})");
    auto& o = onglet(avec_dictee({}));
    // The check ran when the tab was built: a command engine without a command is absent.
    EXPECT_TRUE(statut(o).starts_with("❌ ")) << statut(o);
    EXPECT_NE(statut(o).find("commande : non disponible"), std::string::npos) << statut(o);
    EXPECT_EQ(o.champs().statut.option("-foreground"), ui::ROUGE);

    saisir(o.champs().commande, "cat {wav}");
    invoquer(o.champs().verifier);
    EXPECT_NE(statut(o).find("commande : prêt"), std::string::npos) << statut(o);
    // Checking stores nothing.
    EXPECT_FALSE(dictee().contains("commande"));

    // Vosk, its library shipped beside the program, lacks only its model: the radio choice is
    // what is checked, and the download is offered for it alone.
    EXPECT_EQ(o.champs().telecharger.option("-state"), "disabled");
    invoquer(o.champs().moteurs.at("vosk"));
    invoquer(o.champs().verifier);
    EXPECT_NE(statut(o).find("vosk : non disponible"), std::string::npos) << statut(o);
    EXPECT_NE(
        statut(o).find(i18n::t("dictee.err.modele",
                               {{"chemin", speech::chemin_modele(plate->data_dir()).string()}})),
        std::string::npos)
        << statut(o);
    EXPECT_EQ(o.champs().telecharger.option("-state"), "normal");
    invoquer(o.champs().moteurs.at("whisper"));
    invoquer(o.champs().verifier);
    EXPECT_NE(statut(o).find(i18n::t("dictee.manque_whisper")), std::string::npos) << statut(o);
    EXPECT_EQ(o.champs().telecharger.option("-state"), "disabled");
}

TEST_F(OngletDicteeTest, TheDownloadReloadsOnlyWhenTheModelCameAndAlwaysChecksAgain) {
    ecrire_config(R"({"dictee": {"moteur": "vosk"}})");
    auto& o = onglet(avec_dictee({}));
    const fs::path modele = speech::chemin_modele(plate->data_dir());
    const std::string empreinte(64, 'a');
    for (const auto& [installe, recharge] : {std::pair{false, 0}, {true, 1}}) {
        invoquer(o.champs().telecharger);
        ASSERT_EQ(fins.size(), 1u);
        // The check runs again: the model installed meanwhile is seen, with its digest.
        if (installe) {
            fs::create_directories(modele);
            ecrire_fichier(modele.parent_path() / (modele.filename().string() + ".sha256"),
                           empreinte + "\n");
        }
        fins.front()(installe);
        fins.clear();
        EXPECT_EQ(rechargements, recharge) << installe;
        EXPECT_NE(statut(o).find(installe ? "vosk : prêt" : "vosk : non disponible"),
                  std::string::npos)
            << statut(o);
    }
    EXPECT_NE(statut(o).find(i18n::t("dictee.empreinte", {{"sha256", empreinte}})),
              std::string::npos)
        << statut(o);
    EXPECT_EQ(o.champs().telecharger.option("-state"), "disabled");
    // A download ending after the window closed touches nothing.
    fs::remove_all(modele);
    invoquer(o.champs().verifier);
    invoquer(o.champs().telecharger);
    ASSERT_EQ(fins.size(), 1u);
    instance->fenetre().detruire();
    instance.reset();
    fins.front()(true);
    EXPECT_EQ(rechargements, 1);
}

}  // namespace
}  // namespace qova::test
