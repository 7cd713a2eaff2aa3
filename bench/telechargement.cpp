// Memory while the local AI's downloader streams a 300 MB file from a loopback server: the
// peak resident size may grow by the 1 MiB block and the line's buffers, never by the file.
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>

#include "platform/network/telechargement.h"

namespace {

constexpr std::size_t TAILLE = 300ull * 1000 * 1000;
constexpr std::size_t PIECE = 64 * 1024;

// The content, generated piece by piece so that the server holds none of it either.
std::string piece(std::size_t debut) {
    std::string p(std::min(PIECE, TAILLE - debut), '\0');
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>((debut + i) * 131 % 251);
    return p;
}

std::string empreinte() {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    for (std::size_t debut = 0; debut < TAILLE; debut += PIECE) {
        const std::string p = piece(debut);
        EVP_DigestUpdate(ctx, p.data(), p.size());
    }
    unsigned char brut[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, brut, &n);
    EVP_MD_CTX_free(ctx);
    std::string hex;
    for (unsigned i = 0; i < n; ++i) hex += fmt::format("{:02x}", brut[i]);
    return hex;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long kio(const std::string& cle) {
    std::ifstream statut("/proc/self/status");
    for (std::string ligne; std::getline(statut, ligne);)
        if (ligne.rfind(cle + ":", 0) == 0) return std::stol(ligne.substr(cle.size() + 1));
    return -1;
}

void BM_Telechargement300Mo(benchmark::State& state) {
    httplib::Server serveur;
    serveur.Get("/modele.gguf", [](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(TAILLE, "application/octet-stream",
                               [](std::size_t debut, std::size_t, httplib::DataSink& sink) {
                                   const std::string p = piece(debut);
                                   return sink.write(p.data(), p.size());
                               });
    });
    const int port = serveur.bind_to_any_port("127.0.0.1");
    std::thread fil([&] { serveur.listen_after_bind(); });
    while (!serveur.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto dossier = std::filesystem::temp_directory_path() / "qova-bench-telechargement";
    std::filesystem::create_directories(dossier);
    const qova::platform::Telechargement t{
        .url = fmt::format("http://127.0.0.1:{}/modele.gguf", port),
        .sha256 = empreinte(),
        .etape = "modèle",
        .taille_max = TAILLE};
    double croissance = 0;
    for (auto _ : state) {
        const long avant = kio("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const auto fichier = qova::platform::telecharger(t, dossier, "voro-ia-").fichier;
        croissance = static_cast<double>(kio("VmHWM") - avant) / 1024.0;
        std::filesystem::remove(fichier);
    }
    state.counters["croissance_rss_Mo"] = croissance;
    std::filesystem::remove_all(dossier);
    serveur.stop();
    fil.join();
}
BENCHMARK(BM_Telechargement300Mo)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
