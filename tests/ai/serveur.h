#pragma once

// A real HTTP server on 127.0.0.1 for the tests: it records every request it gets and answers
// with the handlers the test gives, speaking the AI services' exact protocol.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/network/http.h"

namespace qova::test {

struct RequeteRecue {
    std::string methode, chemin, corps;
    httplib::Headers entetes;

    std::string entete(const std::string& nom) const {
        const auto it = entetes.find(nom);
        return it == entetes.end() ? "" : it->second;
    }
    bool a_entete(const std::string& nom) const { return entetes.count(nom) > 0; }
};

class ServeurLocal {
  public:
    ServeurLocal() : serveur_(std::make_unique<httplib::Server>()) { preparer(); }
    // An HTTPS server with the given certificate and private key files.
    ServeurLocal(const std::string& certificat, const std::string& cle)
        : serveur_(std::make_unique<httplib::SSLServer>(certificat.c_str(), cle.c_str())) {
        preparer();
    }
    ~ServeurLocal() { arreter(); }

    // Answers requests of `methode` ("GET", "POST") whose path matches `motif`, after recording.
    void route(const std::string& methode, const std::string& motif, httplib::Server::Handler h) {
        auto enregistre = [this, h](const httplib::Request& r, httplib::Response& reponse) {
            {
                std::lock_guard garde(verrou_);
                requetes_.push_back({r.method, r.path, r.body, r.headers});
            }
            h(r, reponse);
        };
        if (methode == "GET")
            serveur_->Get(motif, enregistre);
        else
            serveur_->Post(motif, enregistre);
    }

    // Starts listening on a free loopback port; the handlers must be set before.
    void demarrer() {
        port_ = serveur_->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        fil_ = std::thread([this] { serveur_->listen_after_bind(); });
        // stop() before the loop runs would leave it running for good.
        while (!serveur_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void arreter() {
        serveur_->stop();
        if (fil_.joinable()) fil_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& chemin = "") const {
        return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
               chemin;
    }

    std::vector<RequeteRecue> requetes() {
        std::lock_guard garde(verrou_);
        return requetes_;
    }

  private:
    void preparer() { https_ = dynamic_cast<httplib::SSLServer*>(serveur_.get()) != nullptr; }

    std::unique_ptr<httplib::Server> serveur_;
    std::thread fil_;
    int port_ = 0;
    bool https_ = false;
    std::mutex verrou_;
    std::vector<RequeteRecue> requetes_;
};

// A loopback port nothing listens on, that a child server of the test may bind next. It is
// taken below the system's ephemeral range, from a slot of this process: a port the system
// hands out could go to another test's server before our child binds it, and the child dies.
inline int port_ferme() {
    constexpr int DEBUT = 20000, FENTES = 1000, PAR_FENTE = 10;
    static std::atomic<int> suivant = 0;
    const int fente = DEBUT + static_cast<int>(::getpid() % FENTES) * PAR_FENTE;
    for (int essai = 0; essai < PAR_FENTE; ++essai) {
        const int port = fente + suivant++ % PAR_FENTE;
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        // Connections of an earlier server may linger on the port; servers reuse such ports.
        const int oui = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        adresse.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool libre = ::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
        ::close(s);
        if (libre) return port;
    }
    ADD_FAILURE() << "no free port in this process's slot from " << fente;
    return fente;
}

// A self-signed certificate for 127.0.0.1, made with openssl in `dossier`: (certificate, key).
inline std::pair<std::string, std::string> certificat_local(const std::filesystem::path& dossier) {
    const auto cert = (dossier / "cert.pem").string(), cle = (dossier / "cle.pem").string();
    const std::string commande =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        cle + "' -out '" + cert + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(commande.c_str()), 0);
    return {cert, cle};
}

}  // namespace qova::test
