// Downloads against a hostile loopback site: a drip that never ends, an endless body, a length
// that is not the listed one. Each gives up early, says why, and leaves no file behind.
#include "platform/network/telechargement.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ai/serveur.h"
#include "support/temp_home.h"

namespace qova::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the site did: the bytes it sent before the client went away.
struct Site {
    test::ServeurLocal serveur;
    std::shared_ptr<std::atomic<std::uint64_t>> envoye =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

std::vector<std::string> fichiers(const fs::path& dossier) {
    std::vector<std::string> noms;
    for (const auto& f : fs::directory_iterator(dossier)) noms.push_back(f.path().filename());
    return noms;
}

TEST(TelechargementHostile, EachHostileSiteIsLeftEarlyWithItsReasonAndNoFile) {
    constexpr std::uint64_t LISTEE = 2 * TAILLE_BLOC;
    struct Cas {
        const char* nom;
        // Sends the body: chunked without a length, or with `longueur` announced.
        std::function<void(httplib::Response&, std::atomic<std::uint64_t>&)> corps;
        std::chrono::seconds duree_max;
        const char* raison;
        std::uint64_t envoye_max;  // what the site may have sent before the client left
    };
    const std::string piece(64 * 1024, 'x');
    const Cas cas[] = {
        // Two bytes a second stay above the stall rule: only the overall limit ends it.
        {"goutte à goutte",
         [](httplib::Response& r, std::atomic<std::uint64_t>& n) {
             r.set_chunked_content_provider("application/octet-stream",
                                            [&n](std::size_t, httplib::DataSink& s) {
                                                // Ends after 40 s: a client without the
                                                // limit then fails on the digest, not hangs.
                                                if (n >= 80) {
                                                    s.done();
                                                    return true;
                                                }
                                                std::this_thread::sleep_for(500ms);
                                                n += 1;
                                                return s.write("x", 1);
                                            });
         },
         2s, "téléchargement impossible (delai)", 100},
        // An endless body stops at the listed size, not at the cap.
        {"corps sans fin",
         [piece](httplib::Response& r, std::atomic<std::uint64_t>& n) {
             r.set_chunked_content_provider("application/octet-stream",
                                            [&n, piece](std::size_t, httplib::DataSink& s) {
                                                n += piece.size();
                                                return s.write(piece.data(), piece.size());
                                            });
         },
         0s, "téléchargement impossible (taille)", LISTEE + 8 * TAILLE_BLOC},
        // 200 MB announced where the publisher lists 2 MiB: refused before it is written.
        {"longueur qui n'est pas la listée",
         [piece](httplib::Response& r, std::atomic<std::uint64_t>& n) {
             r.set_content_provider(200'000'000, "application/octet-stream",
                                    [&n, piece](std::size_t, std::size_t, httplib::DataSink& s) {
                                        n += piece.size();
                                        return s.write(piece.data(), piece.size());
                                    });
         },
         0s, "téléchargement impossible (taille)", 8 * TAILLE_BLOC},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        test::TempHome home;
        fs::create_directories(home.data());
        Site site;
        site.serveur.route("GET", "/f",
                           [&c, n = site.envoye](const auto&, auto& r) { c.corps(r, *n); });
        site.serveur.demarrer();
        const Telechargement t{.url = site.serveur.url("/f"),
                               .sha256 = std::string(64, '0'),
                               .etape = "essai",
                               .taille_max = 512ull << 20,
                               .taille_attendue = LISTEE,
                               .duree_max = c.duree_max};
        const auto debut = std::chrono::steady_clock::now();
        try {
            telecharger(t, home.data(), "voro-ia-");
            ADD_FAILURE() << "downloaded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.raison);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - debut, 30s);
        EXPECT_LE(site.envoye->load(), c.envoye_max);
        EXPECT_TRUE(fichiers(home.data()).empty()) << fichiers(home.data()).front();
        site.serveur.arreter();
    }
}

}  // namespace
}  // namespace qova::platform
