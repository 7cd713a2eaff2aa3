/*
 * Gives the provider contract its default behaviour, a test that succeeds with a no-AI message and
 * an analysis that returns nothing, and words test results and errors.
 */
#include "ai/fournisseur.h"

#include "core/branding.h"

namespace qova::ai {

std::string ResultatTest::affichage(
    const std::function<std::string(const core::Message&)>& traduire) const {
    std::string texte;
    for (const Ligne& ligne : lignes) {
        // The break goes before every line but the first, so the text has no trailing newline.
        if (!texte.empty()) texte += "\n";
        texte += ligne.ok ? "✅ " : "❌ ";
        if (!ligne.fournisseur.empty()) texte += ligne.fournisseur + " — ";
        texte += traduire(ligne.message);
    }
    return texte;
}

IAInjoignable::IAInjoignable(const std::string& raison)
    : std::runtime_error("IA injoignable : " + raison) {}

ResultatTest FournisseurIA::tester_connexion() {
    return {true, core::Message{"ia.test.aucune", {{"app", std::string(core::PRODUCT_NAME)}}}};
}

std::optional<ReponseIA> FournisseurIA::analyser_rappel(const std::string&,
                                                        std::optional<core::Instant>) {
    return std::nullopt;
}

}  // namespace qova::ai
