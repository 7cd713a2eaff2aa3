// The companion service's answer to a pull, served over real HTTP on loopback: any body either
// mirrors its alerts soundly or is refused with an exception.
#include <httplib.h>

#include <mutex>
#include <thread>

#include "core/moteur.h"
#include "core/storage.h"
#include "core/utf8.h"
#include "outils.h"
#include "platform/network/http.h"
#include "sync/qova_core.h"

namespace {

// One server for the whole run, answering every request with the current input.
class Service {
  public:
    Service() {
        serveur_.Get(".*", [this](const httplib::Request&, httplib::Response& reponse) {
            std::lock_guard garde(verrou_);
            reponse.set_content(corps_, "application/json");
        });
        port_ = serveur_.bind_to_any_port("127.0.0.1");
        fil_ = std::thread([this] { serveur_.listen_after_bind(); });
    }
    ~Service() {
        serveur_.stop();
        fil_.join();
    }
    void repondre(std::string_view corps) {
        std::lock_guard garde(verrou_);
        corps_ = corps;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::Server serveur_;
    std::mutex verrou_;
    std::string corps_;
    int port_ = 0;
    std::thread fil_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    static Service service;
    const auto entree = fuzz::texte(donnees, taille);
    service.repondre(entree);
    core::Storage storage(":memory:");
    core::MoteurRappels moteur(storage);
    sync::SynchroQovaCore synchro(service.url());
    try {
        synchro.pull(moteur);
    } catch (const std::exception&) {
        return 0;
    }
    for (const auto& r : storage.lister({}, sync::SynchroQovaCore::SOURCE)) {
        fuzz::exiger(!r.body.empty() && core::utf8_valide(r.body), "corps affichable", entree);
        if (r.due_at)
            fuzz::exiger(core::depuis_iso(core::iso(*r.due_at)).has_value(), "échéance relisible",
                         entree);
    }
    return 0;
}
