#include "ai/fournisseur.h"

#include "ai/messages.h"
#include "core/branding.h"

namespace qova::ai {

std::string ResultatTest::affichage() const {
    return (ok ? "✅ " : "❌ ") + message;
}

IAInjoignable::IAInjoignable(const std::string& raison)
    : std::runtime_error("IA injoignable : " + raison) {}

ResultatTest FournisseurIA::tester_connexion() {
    return {true, message("ia.test.aucune", {{"app", std::string(core::PRODUCT_NAME)}})};
}

std::optional<ReponseIA> FournisseurIA::analyser_rappel(const std::string&,
                                                        std::optional<core::Instant>) {
    return std::nullopt;
}

}  // namespace qova::ai
