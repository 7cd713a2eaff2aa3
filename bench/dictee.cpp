// Twenty dictations in one process, through the real recorder on a microphone made of a file
// (espeak-ng's speech behind an ALSA device of a private home) and the command engine: the
// resident memory the process keeps after them, against the first one. The goal is a growth
// of at most 1 MB over the twenty.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "speech/commande.h"
#include "speech/enregistreur.h"
#include "speech/session.h"

namespace {

namespace fs = std::filesystem;
using namespace qova::speech;

long rss_ko() {
    std::ifstream statut("/proc/self/status");
    for (std::string ligne; std::getline(statut, ligne);)
        if (ligne.starts_with("VmRSS:")) return std::stol(ligne.substr(6));
    return 0;
}

// A private HOME whose default capture device reads a spoken sentence; TMPDIR inside it.
fs::path preparer() {
    std::string modele = (fs::temp_directory_path() / "qova-bench-dictee-XXXXXX").string();
    const fs::path home = ::mkdtemp(modele.data());
    fs::create_directories(home / "tmp");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("TMPDIR", (home / "tmp").c_str(), 1);
    const std::string brut = (home / "espeak.wav").string(), micro = (home / "micro.raw").string();
    if (std::system(("espeak-ng -v en-us -w '" + brut + "' 'call john tomorrow' && sox '" + brut +
                     "' -r 16000 -c 1 -b 16 -e signed-integer -t raw '" + micro + "'")
                        .c_str()) != 0)
        std::abort();
    std::ofstream(home / ".asoundrc")
        << "pcm.!default {\n type file\n slave.pcm \"null\"\n"
        << " file \"/dev/null\"\n infile \"" << micro << "\"\n format \"raw\"\n}\n";
    return home;
}

// One dictation: start, wait for the file-fed recorder to finish its two seconds, transcribe.
void dicter(SessionDictee& session, const fs::path& tmp) {
    session.demarrer();
    for (bool complet = false; !complet;) {
        std::error_code e;
        for (const auto& f : fs::directory_iterator(tmp, e))
            complet = complet || fs::file_size(f.path(), e) == 44 + 2 * 32000;
        if (!complet) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    benchmark::DoNotOptimize(session.terminer());
}

void VingtDictees(benchmark::State& state) {
    const fs::path home = preparer();
    SessionDictee session(std::make_shared<Enregistreur>(),
                          std::make_shared<DicteeCommande>("wc -c < {wav}"), 2);
    dicter(session, home / "tmp");
    const long depart = rss_ko();
    for (auto _ : state)
        for (int i = 0; i < 20; ++i) dicter(session, home / "tmp");
    state.counters["croissance_ko"] = static_cast<double>(rss_ko() - depart);
    fs::remove_all(home);
}
BENCHMARK(VingtDictees)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
