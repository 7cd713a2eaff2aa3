/*
 * Keeps named loggers writing to one shared list of sinks. `journal` finds or creates a logger
 * with the current list, and `definir_sorties` stores a new list and pushes it into the existing
 * loggers; one mutex keeps a logger created meanwhile from missing the change.
 */
#include "platform/journal.h"

#include <mutex>

#include <spdlog/spdlog.h>

namespace qova::platform {
namespace {

std::mutex verrou;
std::vector<spdlog::sink_ptr>& sorties_courantes() {
    static std::vector<spdlog::sink_ptr> sorties;
    return sorties;
}

}  // namespace

std::shared_ptr<spdlog::logger> journal(const std::string& nom) {
    std::lock_guard garde(verrou);
    // Looked up under the lock, because `register_logger` throws on a name already taken.
    if (auto existant = spdlog::get(nom)) return existant;
    auto& sorties = sorties_courantes();
    auto nouveau = std::make_shared<spdlog::logger>(nom, sorties.begin(), sorties.end());
    nouveau->set_level(spdlog::level::info);
    nouveau->flush_on(spdlog::level::warn);
    spdlog::register_logger(nouveau);
    return nouveau;
}

void definir_sorties(std::vector<spdlog::sink_ptr> sorties) {
    std::lock_guard garde(verrou);
    sorties_courantes() = sorties;
    spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& l) { l->sinks() = sorties; });
}

}  // namespace qova::platform
