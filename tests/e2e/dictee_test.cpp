#include <filesystem>

#include "memo_fixture.h"

namespace qova::test {
namespace {

// The memo with a microphone made of a file: espeak-ng's speech fed through an ALSA device of
// the private home, transcribed by Debian's pocketsphinx as the user's own command.
class Dictee : public Memo {
  protected:
    void SetUp() override {
        env_ = home_.env();
        env_["QOVA_INSPECTION"] = inspection().string();
        env_["TMPDIR"] = tmp().string();
        fs::create_directories(tmp());
        const auto brut = home_.root() / "espeak.wav", micro = home_.root() / "micro.raw";
        ASSERT_EQ(executer({"espeak-ng", "-v", "en-us", "-s", "130", "-w", brut.string(),
                            "call john tomorrow"})
                      .status,
                  0);
        ASSERT_EQ(executer({"sox", brut.string(), "-r", "16000", "-c", "1", "-b", "16", "-e",
                            "signed-integer", "-t", "raw", micro.string(), "pad", "0.3", "0.3"})
                      .status,
                  0);
        ecrire_fichier(home_.root() / ".asoundrc",
                       "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n"
                       "  infile \"" +
                           micro.string() + "\"\n  format \"raw\"\n}\n");
    }

    fs::path tmp() const { return home_.root() / "tmp"; }

    bool statut_visible(const std::string& texte) {
        return attendre_que([&] { return widget_visible(texte).has_value(); });
    }
};

// Click, listening band, transcription: the sentence lands in the input box, and submitted it
// becomes a reminder; no recording is left behind. The file-fed microphone gives its 60 s at
// once and its recorder ends: the dictation ends with it, without a second click, long before
// the wait below gives up (the maximum length would come after it).
TEST_F(Dictee, LaPhraseDicteeArriveDansLaBoite) {
    demarrer_avec(R"({"langue": "fr", "onboarding_fait": true, "dictee": {"moteur": "commande",
        "duree_max": 60, "commande": "pocketsphinx_continuous -infile {wav} -jsgf ')" +
                  std::string(dossier_source()) +
                  R"(/tests/speech/rappel.gram' -logfn /dev/null 2>/dev/null"}})");
    ASSERT_TRUE(cliquer_sur("🎤"));
    // The transcription line shows only while the engine works, which may be shorter than a
    // look at the window: the text has landed when the log counts its characters.
    ASSERT_TRUE(attendre_que([&] {
        return lire_fichier(journal()).find(" caractère(s)") != std::string::npos;
    })) << lire_fichier(journal());

    ASSERT_TRUE(attendre_que([&] { return !widget_visible(texte_fr("micro.transcription")); }));
    std::optional<Widget> boite;
    for (const Widget& w : widgets())
        if (w.visible && w.classe == "Text") boite = w;
    ASSERT_TRUE(boite);
    cliquer(*boite);
    ASSERT_TRUE(au_clavier(*boite));
    ASSERT_EQ(executer({"xdotool", "key", "Return"}).status, 0);
    ASSERT_TRUE(attendre_que([&] {
        return cli({"liste"}).out.find("call john") != std::string::npos;
    })) << cli({"liste"}).out;
    EXPECT_TRUE(fs::is_empty(tmp()));
}

// With the default engine (its library shipped beside the program) and no speech model, the
// microphone offers the download, saying that no digest is published; "No" downloads nothing
// and says dictation is not installed. What a download killed midway left is gone at start.
TEST_F(Dictee, SansModeleLaDicteeProposeLeTelechargement) {
    const fs::path modeles = home_.data() / "qova-memo" / "modeles";
    ecrire_fichier(modeles / "voro-vosk-abc123", "moitié d'archive");
    fs::create_directories(modeles / ".voro-extraction-abc123" / "vosk-model-small-fr-0.22");
    demarrer_avec(R"({"langue": "fr", "onboarding_fait": true})");
    ASSERT_TRUE(cliquer_sur("🎤"));
    const std::string question =
        texte_fr("modele.question").replace(texte_fr("modele.question").find("{taille}"), 8, "41");
    // The inspection shows a message's line breaks as spaces.
    ASSERT_TRUE(attendre_widget(question + "  " + texte_fr("modele.sans_empreinte")))
        << "no consent question";
    ASSERT_TRUE(cliquer_sur("No"));
    EXPECT_TRUE(statut_visible(texte_fr("micro.non_installee")));
    EXPECT_TRUE(fs::is_empty(modeles));
}

}  // namespace
}  // namespace qova::test
