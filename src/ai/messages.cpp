/*
 * Keeps one lookup for the whole process: definir_traduction replaces it and message reads it,
 * both under the same mutex.
 */
#include "ai/messages.h"

#include <mutex>

namespace qova::ai {
namespace {

std::mutex verrou;
Traduction& traduction_courante() {
    static Traduction traduction;
    return traduction;
}

}  // namespace

void definir_traduction(Traduction traduction) {
    std::lock_guard garde(verrou);
    traduction_courante() = std::move(traduction);
}

std::string message(std::string_view cle, const Valeurs& valeurs) {
    // Copied so that the lock is released before the call: a lookup that itself called message
    // would otherwise deadlock.
    Traduction traduction;
    {
        std::lock_guard garde(verrou);
        traduction = traduction_courante();
    }
    return traduction ? traduction(cle, valeurs) : std::string(cle);
}

}  // namespace qova::ai
