#pragma once

// A microphone made of a file: speech spoken by espeak-ng, shaped by sox into the recording
// format, and an ALSA configuration in the test's HOME whose default device reads it.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/attente.h"
#include "support/temp_home.h"

namespace qova::test {

// Runs a shell line of the test's own making (fixed words and test folders only).
inline void executer(const std::string& ligne) {
    ASSERT_EQ(std::system(ligne.c_str()), 0) << ligne;
}

// A 16 kHz mono 16-bit WAV of `phrase` in English, with short silences around it.
inline std::filesystem::path parole(const std::filesystem::path& dossier,
                                    const std::string& phrase) {
    const auto brut = dossier / "espeak.wav", wav = dossier / "parole.wav";
    executer("espeak-ng -v en-us -s 130 -w '" + brut.string() + "' '" + phrase + "'");
    executer("sox '" + brut.string() + "' -r 16000 -c 1 -b 16 -e signed-integer '" + wav.string() +
             "' pad 0.3 0.3");
    return wav;
}

// Makes the default ALSA device of this HOME read `wav`'s samples as its capture.
inline std::string brancher_micro(const std::filesystem::path& wav) {
    const auto home = std::filesystem::path(std::getenv("HOME"));
    const auto brut = home / "micro.raw";
    executer("sox '" + wav.string() + "' -t raw '" + brut.string() + "'");
    ecrire_fichier(home / ".asoundrc",
                   "pcm.!default {\n  type file\n  slave.pcm \"null\"\n"
                   "  file \"/dev/null\"\n  infile \"" +
                       brut.string() + "\"\n  format \"raw\"\n}\n");
    return lire_fichier(brut);
}

// The files of `dossier` whose names begin with `prefixe`.
inline std::vector<std::string> fichiers(const std::filesystem::path& dossier,
                                         const std::string& prefixe) {
    std::vector<std::string> noms;
    std::error_code e;
    for (const auto& f : std::filesystem::directory_iterator(dossier, e))
        if (f.path().filename().string().starts_with(prefixe))
            noms.push_back(f.path().filename().string());
    return noms;
}

// A private temporary folder for the recordings of one test, so that a leftover shows.
class TmpPrive {
  public:
    TmpPrive() : dossier_(nouveau()) {
        ancien_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", dossier_.c_str(), 1);
    }
    ~TmpPrive() {
        std::error_code e;
        std::filesystem::remove_all(dossier_, e);
        if (ancien_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", ancien_.c_str(), 1);
    }
    const std::filesystem::path& dossier() const { return dossier_; }
    std::vector<std::string> enregistrements() const { return fichiers(dossier_, "voro-dictee-"); }

    // Waits until the recorder, fed faster than real time, has written `secondes` of sound.
    bool attendre_enregistrement(int secondes) const {
        const auto complete = static_cast<std::uintmax_t>(44 + secondes * 32000);
        return attendre_que([&] {
            std::error_code e;
            for (const auto& nom : enregistrements())
                if (std::filesystem::file_size(dossier_ / nom, e) == complete) return true;
            return false;
        });
    }

  private:
    static std::filesystem::path nouveau() {
        std::string modele = (std::filesystem::path(std::getenv("HOME")) / "tmp-XXXXXX").string();
        if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
        return modele;
    }
    std::filesystem::path dossier_;
    std::string ancien_;
};

}  // namespace qova::test
