/*
 * Serves an engine archive and a model file over a local server, together with metadata whose
 * digests are computed from the same bytes, so the two agree whatever content a test passes in.
 * The constructor sets up the routes, then sources() gives the code under test their addresses.
 * The handlers reach back into the object through `this`, so it must outlive every request. A test
 * can drop the announced length or hold a transfer midway by lowering `limite`.
 */
#pragma once

// A loopback publisher of the local AI for the tests: the release description and the model
// repository's file list with their SHA-256 digests, an engine archive holding the fake server
// program in a sub-folder, and a model file. Needs cpp-httplib and libarchive.
#include <archive_entry.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ai/ia_locale.h"
#include "ai/serveur.h"
#include "support/archives_essai.h"
#include "support/chemins.h"
#include "support/temp_home.h"

namespace qova::test {

inline std::filesystem::path faux_serveur_chemin() {
    return std::filesystem::path(dossier_source()) / "tests/support/faux_llama_server.py";
}

inline std::string faux_serveur() {
    return lire_fichier(faux_serveur_chemin());
}

// The engine archive as published: the server program in a sub-folder, beside a library.
inline std::string archive_moteur() {
    // The server program is stored as 0644, so the archive itself grants no execute permission.
    return archive_tar_gz(
        {{.nom = "build", .type = AE_IFDIR, .mode = 0755},
         {.nom = "build/bin", .type = AE_IFDIR, .mode = 0755},
         {.nom = "build/bin/libggml.so", .contenu = "ELF?"},
         {.nom = "build/bin/llama-server", .contenu = faux_serveur(), .mode = 0644}});
}

class EditeurIA {
  public:
    // Names both the asset in the release description and the download route, which have to match.
    static constexpr const char* ARCHIVE = "llama-b10792-bin-ubuntu-x64.tar.gz";

    // The default model is 3145733 bytes: twelve full pieces of 262144, then a last one of 5, so
    // an uneven end is covered.
    explicit EditeurIA(std::string moteur = archive_moteur(),
                       std::string modele = std::string(3 * 1024 * 1024 + 5, 'q'))
        : moteur_(std::move(moteur)), modele_(std::move(modele)) {
        // Another asset is listed first, so a reader has to pick the engine by name; taking the
        // first entry would give the wrong digest.
        serveur_.route("GET", "/releases/tags/b10792", [this](const auto&, auto& r) {
            r.set_content(
                nlohmann::json{
                    {"assets",
                     {{{"name", "autre.zip"}, {"digest", "sha256:" + std::string(64, '0')}},
                      {{"name", ARCHIVE}, {"digest", "sha256:" + sha256_hex(moteur_)}}}}}
                    .dump(),
                "application/json");
        });
        // Here the digest is bare hex under lfs.oid, without the "sha256:" prefix the release
        // description uses.
        serveur_.route("GET", "/api/tree/main", [this](const auto&, auto& r) {
            r.set_content(nlohmann::json::array({{{"type", "file"},
                                                  {"path", ai::MODELE_FICHIER},
                                                  {"lfs", {{"oid", sha256_hex(modele_)}}}}})
                              .dump(),
                          "application/json");
        });
        serveur_.route("GET", std::string("/download/") + ARCHIVE,
                       [this](const auto&, auto& r) { servir(r, moteur_); });
        serveur_.route("GET", std::string("/resolve/main/") + ai::MODELE_FICHIER,
                       [this](const auto&, auto& r) { servir(r, modele_); });
        serveur_.demarrer();
    }

    // The sources of this publisher, with the server on `port`.
    ai::SourcesIALocale sources(int port) const {
        ai::SourcesIALocale s;
        // The engine address is a folder ending in a slash, to which the archive name is added;
        // the model address below is the whole file.
        s.moteur_url = serveur_.url("/download/");
        s.moteur_meta = serveur_.url("/releases/tags/b10792");
        s.modele_url = serveur_.url(std::string("/resolve/main/") + ai::MODELE_FICHIER);
        s.modele_meta = serveur_.url("/api/tree/main");
        // With no pinned digests, these sources offer only the ones published at the two metadata
        // addresses.
        s.moteur_sha256.clear();
        s.modele_sha256.clear();
        s.modele_taille = modele_.size();
        s.port = port;
        return s;
    }

    // Files are sent in pieces, with no length announced.
    void sans_longueur() { sans_longueur_ = true; }
    // Pieces from this offset on wait until it is raised (a download held midway).
    std::atomic<std::uint64_t> limite{UINT64_MAX};
    const std::string& moteur() const { return moteur_; }
    const std::string& modele() const { return modele_; }
    ServeurLocal& serveur() { return serveur_; }

  private:
    static constexpr std::size_t PIECE = 256 * 1024;

    // `octets` is held by reference and read after this function has returned, so it must be a
    // member and not a temporary.
    void servir(httplib::Response& r, const std::string& octets) {
        // Only the start of a piece is compared with `limite`. At 300000, the pieces starting at 0
        // and 262144 go out whole and sending stops at 524288. The wait has no time limit, so the
        // test must raise the value again.
        auto fournir = [this, &octets](std::size_t debut, httplib::DataSink& sink) {
            while (debut >= limite) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sink.write(octets.data() + debut, std::min(PIECE, octets.size() - debut));
            return true;
        };
        if (!sans_longueur_) {
            r.set_content_provider(octets.size(), "application/octet-stream",
                                   [fournir](std::size_t debut, std::size_t, httplib::DataSink& s) {
                                       return fournir(debut, s);
                                   });
            return;
        }
        // Shared because the lambda outlives this call and cannot modify its own captures.
        auto envoye = std::make_shared<std::size_t>(0);
        r.set_chunked_content_provider(
            "application/octet-stream",
            [fournir, envoye, &octets](std::size_t, httplib::DataSink& s) {
                // The end is announced on a call of its own: the default model takes thirteen
                // calls with data and a fourteenth to finish.
                if (*envoye >= octets.size()) {
                    s.done();
                    return true;
                }
                fournir(*envoye, s);
                *envoye = std::min(octets.size(), *envoye + PIECE);
                return true;
            });
    }

    std::string moteur_, modele_;
    bool sans_longueur_ = false;
    // Declared last, so it is destroyed before the bytes and the flag its handlers read.
    ServeurLocal serveur_;
};

}  // namespace qova::test
