/*
 * Puts several providers behind the interface of one and asks them in list order. The constructor
 * filters the list once, so the loops can dereference its entries without a null check. The list
 * is const from then on and read without a lock; only the name of the last provider to answer
 * changes, under the mutex.
 */
#include "ai/cascade.h"

#include <algorithm>

namespace qova::ai {
namespace {

std::vector<std::shared_ptr<FournisseurIA>> sans_aucune(
    std::vector<std::shared_ptr<FournisseurIA>> fournisseurs) {
    std::erase_if(fournisseurs, [](const auto& f) {
        return !f || dynamic_cast<const AucuneIA*>(f.get()) != nullptr;
    });
    return fournisseurs;
}

}  // namespace

IAEnCascade::IAEnCascade(std::vector<std::shared_ptr<FournisseurIA>> liste)
    : fournisseurs(sans_aucune(std::move(liste))) {}

bool IAEnCascade::disponible() const {
    return std::any_of(fournisseurs.begin(), fournisseurs.end(),
                       [](const auto& f) { return f->disponible(); });
}

ResultatTest IAEnCascade::tester_connexion() {
    ResultatTest resultat;
    for (const auto& f : fournisseurs) {
        if (!f->disponible()) continue;
        const ResultatTest un = f->tester_connexion();
        resultat.ok = resultat.ok || un.ok;
        for (ResultatTest::Ligne ligne : un.lignes) {
            ligne.fournisseur = f->nom();
            resultat.lignes.push_back(std::move(ligne));
        }
    }
    // With no line collected, as when no provider is available, the base class's result stands in:
    // ok, with the no-AI message.
    if (resultat.lignes.empty()) return FournisseurIA::tester_connexion();
    return resultat;
}

std::optional<ReponseIA> IAEnCascade::analyser_rappel(const std::string& texte,
                                                      std::optional<core::Instant> now) {
    std::optional<IAInjoignable> echec;
    for (const auto& f : fournisseurs) {
        if (!f->disponible()) continue;
        try {
            if (auto reponse = f->analyser_rappel(texte, now)) {
                std::lock_guard garde(verrou_);
                dernier_utilise_ = f->nom();
                return reponse;
            }
        } catch (const IAInjoignable& erreur) {
            // Kept instead of rethrown so that the next provider gets its turn. A later provider
            // that returns nothing does not clear it, so the failure is still thrown after the
            // loop.
            echec = erreur;
        }
    }
    if (echec) throw *echec;
    return std::nullopt;
}

std::optional<std::string> IAEnCascade::dernier_utilise() const {
    std::lock_guard garde(verrou_);
    return dernier_utilise_;
}

}  // namespace qova::ai
