/*
 * Checks the dictation engines alone, then within a session that joins a recorder to an engine.
 * The engine is chosen from the configuration, turns a WAV into text, and reports failure as a
 * DicteeIndisponible whose message key the tests compare. The engine tests put their files under
 * HOME, while the session tests hold recordings in a TmpPrive, so that one left behind is noticed.
 * The full dictation needs espeak-ng, sox and pocketsphinx, and the refusals need the real Vosk
 * library.
 */
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "speech/commande.h"
#include "speech/erreurs.h"
#include "speech/fabrique.h"
#include "speech/micro_fichier.h"
#include "speech/session.h"
#include "speech/vosk.h"
#include "speech/whisper.h"
#include "support/attente.h"
#include "support/chemins.h"
#include "support/erreurs.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace qova::speech;
using namespace qova::test;

namespace {

// Debian's offline recogniser, held to a small grammar of reminders.
std::string commande_pocketsphinx() {
    // {wav} stands for the recording's path, filled in when the command runs. Logs are thrown away
    // so that standard output carries nothing but the recognised words, which become the
    // transcription.
    return "pocketsphinx_continuous -infile {wav} -jsgf '" + std::string(dossier_source()) +
           "/tests/speech/rappel.gram' -logfn /dev/null 2>/dev/null";
}

}  // namespace

// Nothing exists under /donnees: the test looks at which engine is built and with which settings,
// without loading a model.
TEST(Fabrique, CreeLeMoteurDeLaConfiguration) {
    const fs::path data = "/donnees";
    const auto section = [](const nlohmann::ordered_json& json) {
        return qova::core::Reglages::Dictee::lire(json);
    };
    auto vosk = std::dynamic_pointer_cast<DicteeVosk>(creer_dictee({}, data));
    ASSERT_TRUE(vosk);
    EXPECT_EQ(vosk->modele, data / "modeles" / "vosk-model-small-fr-0.22");
    // An unknown engine name falls back to Vosk, and an absolute model path is taken as it stands,
    // not placed under the data folder.
    vosk = std::dynamic_pointer_cast<DicteeVosk>(
        creer_dictee(section({{"moteur", "autre"}, {"modele_vosk", "/ailleurs"}}), data));
    ASSERT_TRUE(vosk);
    EXPECT_EQ(vosk->modele, "/ailleurs");
    // With no command configured the engine is still created under its own name, but says it is
    // unavailable.
    const auto commande = creer_dictee(section({{"moteur", "commande"}}), data);
    EXPECT_EQ(commande->nom(), "commande");
    EXPECT_FALSE(commande->disponible());
    const auto whisper = std::dynamic_pointer_cast<DicteeWhisper>(
        creer_dictee(section({{"moteur", "whisper"}}), data));
    ASSERT_TRUE(whisper);
    EXPECT_EQ(whisper->modele, "base");
    // The base class serves as the engine that can do nothing: it is unavailable, and transcribing
    // raises a message instead of returning an empty text.
    EXPECT_FALSE(FournisseurDictee().disponible());
    EXPECT_EQ(message_de<DicteeIndisponible>([] { FournisseurDictee().transcrire("x.wav"); }),
              "dictee.err.moteur");
}

// The user's command: its printed text trimmed, a failure status, a time-out that takes the
// command's own children with it, and output beyond the cap dropped.
TEST(Commande, ResultatsEtEchecs) {
    const fs::path home = std::getenv("HOME");
    ecrire_fichier(home / "son.wav", "RIFF");
    EXPECT_EQ(DicteeCommande("printf '  bonjour  \\n'").transcrire(home / "son.wav"), "bonjour");
    // Both {wav} are replaced, and the byte \377, which is never valid in UTF-8, is dropped:
    // "RIFF", a space, then "et" and the path.
    EXPECT_EQ(DicteeCommande("cat {wav}; printf ' \\377et {wav}'").transcrire(home / "son.wav"),
              "RIFF et " + (home / "son.wav").string());
    // Text printed before a failure status is not returned. The key also differs from the
    // time-out's below, so the two causes stay distinct.
    EXPECT_EQ(
        message_de<DicteeIndisponible>([&] { DicteeCommande("echo non; exit 1").transcrire("x"); }),
        "dictee.err.externe2");
    const fs::path pid = home / "pid";
    // The sleep is a background child of the shell, which records its pid and then waits, so the
    // 500 ms limit strikes while both are running. Killing the shell alone would leave the sleep
    // alive.
    const std::string lente = "sleep 60 & echo $! > '" + pid.string() + "'; wait";
    EXPECT_EQ(message_de<DicteeIndisponible>(
                  [&] { DicteeCommande(lente, std::chrono::milliseconds(500)).transcrire("x"); }),
              "dictee.err.externe");
    const pid_t enfant = std::stoi(lire_fichier(pid));
    // Signal 0 sends nothing and only asks whether the process exists. It is polled because a
    // killed process keeps its pid until it has been reaped.
    EXPECT_TRUE(attendre_que([&] { return ::kill(enfant, 0) != 0; })) << "sleep orphelin";
    // Three million letters exceed the cap, and the result is cut to exactly SORTIE_MAX rather
    // than refused. Letters are used because trimming cannot shorten them.
    const std::string bavard =
        DicteeCommande("head -c 3000000 /dev/zero | tr '\\0' a").transcrire("x");
    EXPECT_EQ(bavard.size(), DicteeCommande::SORTIE_MAX);
}

// What the process writes to its error output while `f` runs.
std::string sortie_erreur(const std::function<void()>& f) {
    const fs::path fichier = fs::path(std::getenv("HOME")) / "stderr.txt";
    // Text already buffered must reach the real error output before the switch; the second flush,
    // after f, sends what f left buffered to the file before descriptor 2 is restored. Working on
    // the descriptor also catches output from a library that does not go through this stderr
    // buffer.
    std::fflush(stderr);
    const int sauvee = ::dup(2);
    const int cible = ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(cible, 2);
    ::close(cible);
    f();
    std::fflush(stderr);
    ::dup2(sauvee, 2);
    ::close(sauvee);
    return lire_fichier(fichier);
}

// The real Vosk library, shipped beside the program, refuses a missing folder, a folder that is
// not a model and a model whose files are cut, each with the model message: no crash and
// nothing on the terminal. A missing model also stops a session.
TEST(Vosk, LaVraieBibliothequeRefuseCeQuiNEstPasUnModele) {
    ASSERT_TRUE(bibliotheque_vosk()) << "libvosk missing beside the tests (scripts/fetch-vosk.sh)";
    const fs::path home = std::getenv("HOME");
    // Each case is a folder name and its files. The lengths are given explicitly because the first
    // content begins with a null byte, at which a plain literal would stop, giving an empty file.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
        cas = {
            {"pas un modèle", {{"README", "des notes"}, {"am/autre.bin", "x"}}},
            {"modèle tronqué",
             {{"am/final.mdl", std::string("\0B<TransitionModel> <Topology> ", 31)},
              {"conf/model.conf", "--min-active=200\n"},
              {"conf/mfcc.conf", "--sample-frequency=16000\n"},
              {"graph/HCLG.fst", std::string("\xd6\xfd\xb2\x7e", 4)}}},
        };
    const std::string bruit = sortie_erreur([&] {
        DicteeVosk absent(home / "absent");
        EXPECT_FALSE(absent.disponible());
        EXPECT_EQ(message_de<DicteeIndisponible>([&] { absent.transcrire(home / "x.wav"); }),
                  "dictee.err.modele");
        for (const auto& [nom, fichiers] : cas) {
            SCOPED_TRACE(nom);
            const fs::path dossier = home / nom;
            for (const auto& [chemin, contenu] : fichiers) {
                fs::create_directories((dossier / chemin).parent_path());
                ecrire_fichier(dossier / chemin, contenu);
            }
            DicteeVosk moteur(dossier);
            // Availability is no proof of a usable model: both folders count as available, and the
            // refusal comes only at transcription.
            EXPECT_TRUE(moteur.disponible());
            // x.wav does not exist either, so getting the model message shows that the model is
            // refused before the recording is reported missing.
            EXPECT_EQ(message_de<DicteeIndisponible>([&] { moteur.transcrire(home / "x.wav"); }),
                      "dictee.err.modele");
        }
    });
    EXPECT_EQ(bruit, "");

    TmpPrive tmp;
    SessionDictee session(std::make_shared<Enregistreur>(),
                          std::make_shared<DicteeVosk>(home / "absent"), 15);
    // Starting is refused before any recording is made, with a key of its own, unlike the one
    // transcribing gives for the same missing folder.
    EXPECT_EQ(message_de<DicteeIndisponible>([&] { session.demarrer(); }),
              "dictee.err.non_installee");
    EXPECT_FALSE(session.en_cours);
    EXPECT_TRUE(tmp.enregistrements().empty());
}

TEST(Vosk, TexteDuResultat) {
    // The text is trimmed; a result without "text" and input that is not JSON both give an empty
    // string rather than an error.
    EXPECT_EQ(texte_resultat(R"({"text": "  bonjour Jean "})"), "bonjour Jean");
    EXPECT_EQ(texte_resultat(R"({"partial": "x"})"), "");
    EXPECT_EQ(texte_resultat("pas du json"), "");
}

// A whole dictation on the file-fed microphone, transcribed for real by pocketsphinx: the
// text comes back and the recording is gone; an engine failing afterwards removes it too.
TEST(Session, DicteeDeBoutEnBout) {
    TmpPrive tmp;
    brancher_micro(parole(tmp.dossier(), "call john tomorrow"));
    SessionDictee session(std::make_shared<Enregistreur>(),
                          std::make_shared<DicteeCommande>(commande_pocketsphinx()), 3);
    session.demarrer();
    EXPECT_TRUE(session.en_cours);
    // Waits for a file of 96,044 bytes: a 44-byte header and 3 × 32,000 bytes of sound. Closing
    // earlier could cut the sentence.
    ASSERT_TRUE(tmp.attendre_enregistrement(3));
    // Ending takes two steps: cloturer stops the recording and frees the session at once, then the
    // static terminer transcribes from the moved Fin alone, without needing the session.
    SessionDictee::Fin fin = session.cloturer();
    EXPECT_FALSE(session.en_cours);
    EXPECT_EQ(SessionDictee::terminer(std::move(fin)), "call john tomorrow");
    EXPECT_TRUE(tmp.enregistrements().empty());

    // The same session is reused with another engine, so this also shows that the first dictation
    // left nothing that blocks a second.
    session.moteur = std::make_shared<DicteeCommande>("exit 3");
    session.demarrer();
    ASSERT_TRUE(tmp.attendre_enregistrement(3));
    EXPECT_EQ(message_de<DicteeIndisponible>([&] { session.terminer(); }), "dictee.err.externe2");
    EXPECT_FALSE(session.en_cours);
    EXPECT_TRUE(tmp.enregistrements().empty());
    // The failed attempt used up the recording, so asking again reports that there is none instead
    // of repeating the engine's error.
    EXPECT_EQ(message_de<DicteeIndisponible>([&] { session.terminer(); }), "dictee.err.aucun");
}
