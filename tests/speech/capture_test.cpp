#include <sys/types.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "speech/arecord.h"
#include "speech/audio.h"
#include "speech/enregistreur.h"
#include "speech/erreurs.h"
#include "speech/micro_fichier.h"
#include "speech/portaudio.h"
#include "support/attente.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace qova::speech;
using namespace qova::test;

namespace {

// The key and values of the DicteeIndisponible that `f` raises.
template <class F>
std::pair<std::string, qova::core::Valeurs> refus(F&& f) {
    try {
        f();
    } catch (const DicteeIndisponible& e) {
        return {e.message().cle, e.message().valeurs};
    }
    return {"(aucune erreur)", {}};
}

// Puts a program of the test's making named `nom` first on the search path.
class ProgrammeFactice {
  public:
    ProgrammeFactice(const std::string& nom, const std::string& script)
        : bin_(fs::path(std::getenv("HOME")) / "bin"), ancien_(std::getenv("PATH")) {
        fs::create_directories(bin_);
        ecrire_fichier(bin_ / nom, "#!/bin/sh\n" + script);
        fs::permissions(bin_ / nom, fs::perms::owner_all);
        ::setenv("PATH", (bin_.string() + ":" + ancien_).c_str(), 1);
    }
    ~ProgrammeFactice() { ::setenv("PATH", ancien_.c_str(), 1); }

  private:
    fs::path bin_;
    std::string ancien_;
};

std::string donnees_wav(const fs::path& wav) {
    const Son son = lire_wav(wav);
    EXPECT_EQ(son.frequence, 16000);
    return std::string(reinterpret_cast<const char*>(son.echantillons.data()),
                       son.echantillons.size() * 2);
}

}  // namespace

// The real recorder on a device fed by a file: the WAV holds exactly the "microphone's"
// samples, in the recording format, and a stopped recorder has nothing more to stop.
TEST(Capture, ArecordEnregistreLeMicroDuFichier) {
    ASSERT_TRUE(arecord_present()) << "alsa-utils (scripts/setup.sh)";
    TmpPrive tmp;
    const std::string micro = brancher_micro(parole(tmp.dossier(), "call john tomorrow"));
    Enregistreur enregistreur;
    ASSERT_TRUE(enregistreur.disponible());
    enregistreur.demarrer(15);
    // The file-fed device delivers at once: the recorder ends by itself at its full length,
    // and says so, so that nobody waits for the rest of the 15 seconds.
    ASSERT_TRUE(tmp.attendre_enregistrement(15));
    EXPECT_TRUE(attendre_que([&] { return enregistreur.termine(); }));
    const fs::path wav = enregistreur.arreter();
    EXPECT_FALSE(enregistreur.termine());
    EXPECT_EQ(wav.parent_path(), tmp.dossier());
    EXPECT_TRUE(wav.filename().string().starts_with("voro-dictee-"));
    const std::string capture = donnees_wav(wav);
    ASSERT_GE(capture.size(), micro.size());
    EXPECT_EQ(capture.substr(0, micro.size()), micro);
    fs::remove(wav);
    EXPECT_EQ(refus([&] { enregistreur.arreter(); }).first, "dictee.err.aucun");
}

// The recorder's exact command line; a recording too small to hold sound fails with the
// recorder's last error line, cut to 80 characters, and leaves no file behind.
TEST(Capture, ArecordTropCourtDonneSaDerniereLigne) {
    TmpPrive tmp;
    const std::string longue =
        "arecord: main:830: audio open error: Device or resource busy "
        "(the device is held by another program)";
    ProgrammeFactice arecord("arecord",
                             "printf '%s\\n' \"$@\" > \"$HOME/arguments\"\n"
                             "for a; do last=$a; done\nprintf RIFF > \"$last\"\n"
                             "echo premier >&2\necho '" +
                                 longue + "' >&2\necho >&2\ntouch \"$HOME/fini\"\n");
    Enregistreur enregistreur;
    enregistreur.demarrer(15);
    const fs::path fin = fs::path(std::getenv("HOME")) / "fini";
    ASSERT_TRUE(attendre_que([&] { return fs::exists(fin); }));
    const auto [cle, valeurs] = refus([&] { enregistreur.arreter(); });
    EXPECT_EQ(cle, "dictee.err.micro");
    EXPECT_EQ(valeurs, (qova::core::Valeurs{{"raison", longue.substr(0, 80)}}));
    const std::string arguments = lire_fichier(fs::path(std::getenv("HOME")) / "arguments");
    EXPECT_TRUE(arguments.starts_with("-q\n-f\nS16_LE\n-r\n16000\n-c\n1\n-d\n15\n" +
                                      tmp.dossier().string() + "/voro-dictee-"))
        << arguments;
    EXPECT_TRUE(tmp.enregistrements().empty());
}

// A recording stopped on another thread is its own: the next one, started meanwhile, keeps
// recording; a length below 1 records for the default 15 seconds; `fermer` leaves nothing.
TEST(Capture, ChaqueEnregistrementGardeSonEtat) {
    TmpPrive tmp;
    ProgrammeFactice arecord("arecord",
                             "printf '%s\\n' \"$@\" >> \"$HOME/arguments\"\n"
                             "for a; do last=$a; done\n"
                             "trap 'head -c 2000 /dev/zero > \"$last\"; exit 0' TERM\n"
                             "echo $$ > \"$last.tmp\"; mv \"$last.tmp\" \"$last.pid\"\n"
                             "while :; do sleep 0.05; done\n");
    // Each fake recorder writes its pid beside its file once it is ready for a stop.
    const auto pids = [&] {
        std::vector<fs::path> liste;
        for (const auto& nom : tmp.enregistrements())
            if (nom.ends_with(".pid") && !lire_fichier(tmp.dossier() / nom).empty())
                liste.push_back(tmp.dossier() / nom);
        return liste;
    };
    Enregistreur enregistreur;
    enregistreur.demarrer(0);
    ASSERT_TRUE(attendre_que([&] { return pids().size() == 1; }));
    const fs::path pid_premier = pids().front();
    std::unique_ptr<Enregistrement> premier = enregistreur.detacher();
    enregistreur.demarrer(20);
    ASSERT_TRUE(attendre_que([&] { return pids().size() == 2; }));
    fs::path wav;
    std::thread arret([&] {
        try {
            wav = premier->arreter();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    arret.join();
    ASSERT_FALSE(wav.empty());
    EXPECT_EQ(fs::file_size(wav), 2000u);
    fs::remove(wav);
    fs::remove(pid_premier);
    // The second recorder still runs: its pid file names a live process.
    ASSERT_EQ(pids().size(), 1u);
    const std::string pid = lire_fichier(pids().front());
    EXPECT_EQ(::kill(std::stoi(pid), 0), 0);
    EXPECT_FALSE(enregistreur.termine());
    enregistreur.fermer();
    ASSERT_TRUE(attendre_que([&] { return ::kill(std::stoi(pid), 0) != 0; }));
    for (const auto& nom : tmp.enregistrements()) EXPECT_TRUE(nom.ends_with(".pid")) << nom;
    const std::string arguments = lire_fichier(fs::path(std::getenv("HOME")) / "arguments");
    EXPECT_NE(arguments.find("-d\n15\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("-d\n20\n"), std::string::npos) << arguments;
}

// PortAudio, loaded at run time, lists the file-fed device and records from it; the capture
// keeps no more than the maximum length.
TEST(Capture, PortAudioEnregistreEtSeBorne) {
    TmpPrive tmp;
    const std::string micro = brancher_micro(parole(tmp.dossier(), "call john tomorrow"));
    const auto micros = lister_portaudio();
    if (!micros) GTEST_SKIP() << "PortAudio absent (libportaudio2)";
    ASSERT_FALSE(micros->empty());
    EXPECT_EQ(lister_micros(), *micros);
    EnregistreurPortAudio enregistreur;
    EXPECT_EQ(refus([&] { enregistreur.arreter(); }).first, "dictee.err.aucun");
    enregistreur.demarrer(1);
    // The device delivers faster than real time: once the capture is full, more never counts.
    std::string capture;
    ASSERT_TRUE(attendre_que([&] {
        try {
            const fs::path wav = enregistreur.arreter();
            capture = donnees_wav(wav);
            fs::remove(wav);
        } catch (const DicteeIndisponible&) {
        }
        if (capture.size() >= 32000u) return true;
        enregistreur.demarrer(1);
        return false;
    }));
    EXPECT_EQ(capture, micro.substr(0, 32000));
    EXPECT_TRUE(tmp.enregistrements().empty());
}

// A header announcing more than the file holds (a recorder killed before fixing it) is read
// up to the end of the file.
TEST(Capture, EnteteMensongereBorneeParLeFichier) {
    TmpPrive tmp;
    const fs::path wav = tmp.dossier() / "coupe.wav";
    ecrire_wav(wav, std::string(32000, '\x01'));
    std::string octets = lire_fichier(wav);
    octets.resize(octets.size() - 10000);
    ecrire_fichier(wav, octets);
    EXPECT_EQ(lire_wav(wav).echantillons.size(), (32000u - 10000u) / 2);
    EXPECT_EQ(duree_valide(0), 15);
    EXPECT_EQ(duree_valide(-5), 15);
    EXPECT_EQ(duree_valide(1LL << 40), 86400);
}
