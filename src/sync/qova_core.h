#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/rappel.h"
#include "platform/network/http.h"
#include "sync/backend.h"

namespace qova::core {
class MoteurRappels;
class Storage;
struct ActionEnAttente;
}  // namespace qova::core

namespace qova::sync {

// The alerts of the companion service QOVA Core, mirrored over its HTTP/JSON protocol. The
// service is the authority over them: a pull follows what it says, except for a reminder on
// which a decision of the user still waits to be sent.
class SynchroQovaCore : public BackendSynchro {
  public:
    // The source name of mirrored reminders, and the backend's `nom`.
    static constexpr const char* SOURCE = "qova_core";
    // Longest answer body read; a longer success body counts as unreadable.
    static constexpr std::size_t TAILLE_MAX = 262144;
    static constexpr double DELAI_S = 10.0;

    // `url` loses any trailing "/"; `host`, when not empty, is sent as the Host header.
    explicit SynchroQovaCore(std::string url, std::optional<std::string> host = std::nullopt,
                             std::string actor = "pinlet");

    std::string nom() const override { return SOURCE; }
    int pull(core::MoteurRappels& moteur) override;
    int push(core::MoteurRappels& moteur) override;
    void interrompre() override { client_.interrompre(); }

    const std::string& url() const { return url_; }
    const std::optional<std::string>& host() const { return host_; }

    // One exchange: any 2xx is status 200 with its JSON body (empty: an empty map); an error
    // status comes with its body read as JSON, or an empty map. Throws SourceIndisponible when
    // nothing answers or a success body is not JSON.
    std::pair<int, nlohmann::ordered_json> _appel(const std::string& chemin,
                                                  const std::string& methode = "GET",
                                                  const nlohmann::ordered_json* corps = nullptr,
                                                  double timeout = DELAI_S);

  private:
    // Sends one decision; whether the service settled it. Throws SourceIndisponible otherwise.
    bool envoyer_decision(core::Storage& storage, const core::ActionEnAttente& action);

    std::string url_;
    std::optional<std::string> host_;
    std::string actor_;
    // Every exchange of this backend goes over the connection it kept from the previous one.
    platform::ClientHttp client_;
};

}  // namespace qova::sync
