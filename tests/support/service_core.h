#pragma once

// A stand-in for the companion service QOVA Core on 127.0.0.1, speaking its exact protocol:
// GET /api/v1/alerts?status=active,snoozed lists the alerts it holds in memory; POST
// /api/v1/alerts/<id>/acknowledge and …/snooze settle them. Every request is recorded.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace qova::test {

class ServiceCore {
  public:
    struct Requete {
        std::string methode, cible, chemin;  // cible: the path as sent, still percent-encoded
        nlohmann::json corps;
        httplib::Headers entetes;
        int port_client = 0;  // one per connection
        std::string entete(const std::string& nom) const {
            const auto it = entetes.find(nom);
            return it == entetes.end() ? "" : it->second;
        }
    };

    ServiceCore() {
        serveur_.Get("/api/v1/alerts", [this](const httplib::Request& q, httplib::Response& r) {
            attendre_retard();
            std::lock_guard garde(verrou_);
            noter(q);
            if (liste_forcee_) {
                r.status = liste_forcee_->first;
                r.set_content(liste_forcee_->second, "application/json");
                return;
            }
            nlohmann::json alertes = nlohmann::json::array();
            for (const auto& [id, a] : alertes_) alertes.push_back(a);
            r.set_content(nlohmann::json{{"alerts", alertes}}.dump(), "application/json");
        });
        serveur_.Post(R"(/api/v1/alerts/(.+)/(acknowledge|snooze))",
                      [this](const httplib::Request& q, httplib::Response& r) {
                          std::lock_guard garde(verrou_);
                          noter(q);
                          r.status = statut_decisions_;
                          if (r.status == 200 && q.matches[2] == "acknowledge")
                              alertes_.erase(q.matches[1]);
                          else if (r.status == 200 && alertes_.count(q.matches[1]))
                              alertes_[q.matches[1]]["status"] = "snoozed";
                          r.set_content("{}", "application/json");
                      });
        // A client polling every few seconds keeps its connection, as it would with a real
        // service.
        serveur_.set_keep_alive_max_count(1000);
        serveur_.set_keep_alive_timeout(60);
        port_ = serveur_.bind_to_any_port("127.0.0.1");
        fil_ = std::thread([this] { serveur_.listen_after_bind(); });
        while (!serveur_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ServiceCore() {
        {
            std::lock_guard garde(retard_verrou_);
            fin_ = true;
        }
        retard_fini_.notify_all();
        serveur_.stop();
        fil_.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Adds or replaces the alert of the same "id".
    void poser(const nlohmann::json& alerte) {
        std::lock_guard garde(verrou_);
        alertes_[alerte.at("id").get<std::string>()] = alerte;
    }
    void retirer(const std::string& id) {
        std::lock_guard garde(verrou_);
        alertes_.erase(id);
    }
    bool tient(const std::string& id) {
        std::lock_guard garde(verrou_);
        return alertes_.count(id) > 0;
    }
    // The list is answered with this status and raw body instead of the alerts held.
    void forcer_liste(int statut, std::string corps) {
        std::lock_guard garde(verrou_);
        liste_forcee_ = {statut, std::move(corps)};
    }
    void liste_normale() {
        std::lock_guard garde(verrou_);
        liste_forcee_.reset();
    }
    // The status every decision is answered with (200 by default).
    void statut_decisions(int statut) {
        std::lock_guard garde(verrou_);
        statut_decisions_ = statut;
    }
    // The list is answered only after this delay (a slow or stuck service).
    void retarder_liste(std::chrono::milliseconds retard) {
        std::lock_guard garde(retard_verrou_);
        retard_liste_ = retard;
    }
    // How many list requests have arrived (each waits out the delay first).
    int retenues() {
        std::lock_guard garde(retard_verrou_);
        return retenues_;
    }
    // How many connections the requests came over.
    std::size_t connexions() {
        std::lock_guard garde(verrou_);
        std::set<int> ports;
        for (const auto& q : requetes_) ports.insert(q.port_client);
        return ports.size();
    }
    std::vector<Requete> requetes() {
        std::lock_guard garde(verrou_);
        return requetes_;
    }
    std::vector<Requete> decisions() {
        std::vector<Requete> out;
        for (auto& q : requetes())
            if (q.methode == "POST") out.push_back(q);
        return out;
    }

  private:
    // Cut short when the service stops, so a stuck answer never holds up the test's end.
    void attendre_retard() {
        std::unique_lock verrou(retard_verrou_);
        ++retenues_;
        retard_fini_.wait_for(verrou, retard_liste_, [this] { return fin_; });
    }
    void noter(const httplib::Request& q) {
        requetes_.push_back({q.method, q.target, q.path,
                             q.body.empty() ? nlohmann::json() : nlohmann::json::parse(q.body),
                             q.headers, q.remote_port});
    }

    httplib::Server serveur_;
    std::thread fil_;
    int port_ = 0;
    std::mutex verrou_;
    std::map<std::string, nlohmann::json> alertes_;
    std::optional<std::pair<int, std::string>> liste_forcee_;
    int statut_decisions_ = 200;
    std::mutex retard_verrou_;
    std::condition_variable retard_fini_;
    std::chrono::milliseconds retard_liste_{0};
    int retenues_ = 0;
    bool fin_ = false;
    std::vector<Requete> requetes_;
};

}  // namespace qova::test
