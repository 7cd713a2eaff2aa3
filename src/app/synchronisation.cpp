// Sync passes: built from the configuration, run one at a time on a background thread.
#include "app/synchronisation.h"

#include <algorithm>

#include "app/application.h"
#include "app/fils.h"
#include "app/log.h"
#include "app/valeurs.h"
#include "core/storage.h"
#include "platform/journal.h"
#include "sync/qova_core.h"
#include "ui/tk/poste.h"

namespace qova::app {
namespace {

constexpr const char* URL_DEFAUT = "http://127.0.0.1:18787";
constexpr int INTERVALLE_DEFAUT_S = 5;

// Clears the pass flag and asks for a refresh however the pass ends, an unexpected error
// included: later passes must still run.
class FinDePasse {
  public:
    FinDePasse(std::shared_ptr<std::atomic<bool>> en_cours, std::shared_ptr<ui::tk::Poste> poste,
               std::function<void()> apres)
        : en_cours_(std::move(en_cours)), poste_(std::move(poste)), apres_(std::move(apres)) {}
    FinDePasse(const FinDePasse&) = delete;
    FinDePasse& operator=(const FinDePasse&) = delete;
    ~FinDePasse() {
        en_cours_->store(false);
        try {
            poste_->poster(std::move(apres_));  // refused once the loop has ended
        } catch (...) {
        }
    }

  private:
    std::shared_ptr<std::atomic<bool>> en_cours_;
    std::shared_ptr<ui::tk::Poste> poste_;
    std::function<void()> apres_;
};

void passe(const Synchros& backends, core::Storage& storage) {
    for (const auto& backend : backends) {
        try {
            backend->push(storage);
            backend->pull(storage);
        } catch (const sync::SourceIndisponible& e) {
            log()->warn("{} : {}", backend->nom(), e.what());
        }
    }
}

}  // namespace

Synchros construire_synchros(const Config& config) {
    const Config::Arbre section = config.get({"sync", "qova_core"}, Config::Arbre::object());
    if (!section.is_object() || section.value("enabled", Config::Arbre(false)) != true) return {};
    std::optional<std::string> host;
    if (section.contains("host") && section["host"].is_string()) host = section["host"];
    return {std::make_shared<sync::SynchroQovaCore>(
        lire_texte(section.value("url", Config::Arbre(URL_DEFAUT)), URL_DEFAUT), host)};
}

int intervalle_synchro(const Config& config) {
    return std::max(
        1, lire_entier(config.get({"sync", "qova_core", "interval_seconds"}), INTERVALLE_DEFAUT_S));
}

void Application::_synchroniser_reseau() {
    if (synchros.empty() || _sync_en_cours->exchange(true)) return;
    auto fin =
        std::make_shared<FinDePasse>(_sync_en_cours, root->poste(), [this] { _rafraichir(); });
    try {
        // An error escaping the pass is logged CRITICAL by the thread's own hook.
        lancer_fil("synchro",
                   [backends = synchros, storage = storage, fin] { passe(backends, *storage); });
    } catch (const std::system_error& e) {
        log()->error("synchronisation non lancée : {}", e.what());
    }
}

}  // namespace qova::app
