#include "ai/fournisseur.h"

namespace qova::ai {

IAInjoignable::IAInjoignable(const std::string& raison)
    : std::runtime_error("IA injoignable : " + raison) {}

std::optional<ReponseIA> FournisseurIA::analyser_rappel(const std::string&,
                                                        std::optional<core::Instant>) {
    return std::nullopt;
}

}  // namespace qova::ai
