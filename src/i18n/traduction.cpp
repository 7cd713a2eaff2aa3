/*
 * Looks texts up in JSON tables, one per language, read on first request and cached. One mutex
 * guards the cache, the current language and the listener list, and the free functions at the end
 * forward to a single shared instance. A lookup with values fetches the template, translates the
 * values that are themselves keys, then hands both to remplir.
 */
#include "i18n/traduction.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace qova::i18n {
namespace fs = std::filesystem;
namespace {

// Only supported codes name a file, so no text from outside can reach the file system.
Table lire_table(const fs::path& dossier, std::string_view code) {
    Table table;
    if (!est_prise_en_charge(code)) return table;
    std::ifstream in(dossier / (std::string(code) + ".json"), std::ios::binary);
    if (!in) return table;
    try {
        auto objet = nlohmann::json::parse(in);
        if (!objet.is_object()) return table;
        // Entries that are not strings are skipped, so their keys fall back like absent ones.
        for (auto& [cle, texte] : objet.items())
            if (texte.is_string()) table.emplace(cle, texte.get<std::string>());
    } catch (const std::exception&) {
        table.clear();  // a broken file is an empty table, not half of one
    }
    return table;
}

}  // namespace

Traductions::Traductions(fs::path dossier) : dossier_(std::move(dossier)) {}

// The caller must already hold verrou_, which is not recursive: locking again here would deadlock.
// A failed read is cached as an empty table too, so the file is not tried again.
const Table& Traductions::charger_verrouille(std::string_view code) const {
    auto trouve = cache_.find(code);
    if (trouve == cache_.end())
        trouve = cache_.emplace(std::string(code), lire_table(dossier_, code)).first;
    return trouve->second;
}

// The reference outlives the lock because std::map never moves its elements and nothing here
// erases from the cache.
const Table& Traductions::charger(std::string_view code) {
    std::lock_guard garde(verrou_);
    return charger_verrouille(code);
}

std::string Traductions::definir_langue(std::string_view code) {
    std::vector<Ecouteur> a_prevenir;
    std::string nouvelle(est_prise_en_charge(code) ? code : LANGUE_DEFAUT);
    {
        std::lock_guard garde(verrou_);
        courante_ = nouvelle;
        // Listeners are called from this copy, so one registered during the calls is first told at
        // the next change.
        a_prevenir = ecouteurs_;
    }
    // Outside the lock, so that a listener may look texts up or register another listener.
    for (const auto& ecouteur : a_prevenir) {
        try {
            ecouteur(nouvelle);
        } catch (...) {
            // One failing listener must not keep the others stale.
        }
    }
    return nouvelle;
}

std::string Traductions::langue_courante() const {
    std::lock_guard garde(verrou_);
    return courante_;
}

void Traductions::sur_changement(Ecouteur ecouteur) {
    std::lock_guard garde(verrou_);
    ecouteurs_.push_back(std::move(ecouteur));
}

std::string Traductions::texte(std::string_view cle) const {
    std::lock_guard garde(verrou_);
    // An empty text counts as missing and falls through to the default language, then to the key.
    for (std::string_view code : {std::string_view(courante_), LANGUE_DEFAUT}) {
        const Table& table = charger_verrouille(code);
        auto trouve = table.find(cle);
        if (trouve != table.end() && !trouve->second.empty()) return trouve->second;
    }
    return std::string(cle);
}

std::string Traductions::t(std::string_view cle) const {
    return texte(cle);
}

std::string Traductions::t(std::string_view cle, const Valeurs& valeurs) const {
    std::string modele = texte(cle);
    Valeurs mots;
    mots.reserve(valeurs.size());
    for (const auto& [nom, valeur] : valeurs)
        mots.emplace_back(nom, valeur.est_cle() ? Valeur(texte(valeur.texte())) : valeur);
    auto rempli = remplir(modele, mots);
    // A template that cannot be filled is shown with its placeholders rather than raising an
    // error.
    return rempli ? *rempli : modele;
}

std::string Traductions::t(const core::Message& message) const {
    return t(message.cle, message.valeurs);
}

Traductions& traductions() {
    // Built on the first call, so the resource folder is chosen then and kept for the whole
    // process.
    static Traductions instance(dossier_traductions());
    return instance;
}

const Table& charger(std::string_view code) {
    return traductions().charger(code);
}
std::string definir_langue(std::string_view code) {
    return traductions().definir_langue(code);
}
std::string langue_courante() {
    return traductions().langue_courante();
}
void sur_changement(Ecouteur ecouteur) {
    traductions().sur_changement(std::move(ecouteur));
}
std::string t(std::string_view cle) {
    return traductions().t(cle);
}
std::string t(std::string_view cle, const Valeurs& valeurs) {
    return traductions().t(cle, valeurs);
}
std::string t(const core::Message& message) {
    return traductions().t(message);
}

}  // namespace qova::i18n
