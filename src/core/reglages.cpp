/*
 * Turns the settings' JSON tree into a typed Reglages and writes chosen changes back into such a
 * tree. Reading starts from a default-built struct and goes through `champ`, which answers null
 * for whatever is missing, so a partial or empty tree needs no checks beforehand. Writing goes
 * through Changements, which edits the caller's tree in place and saves nothing itself. The keys
 * are spelled out separately in the readers, the default tree and the writers, so renaming one
 * means changing it in each place that uses it.
 */
#include "core/reglages.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/valeurs.h"

namespace qova::core {
namespace {

using Arbre = Reglages::Arbre;

// The entry `cle` of `section`; null when missing or when `section` is no object.
const Arbre& champ(const Arbre& section, const char* cle) {
    // Static because a reference is returned: it must outlive the call. Null is no object either,
    // so calls can be nested: with `sync` missing, asking for `qova_core` inside it gives null
    // again.
    static const Arbre rien;
    if (!section.is_object()) return rien;
    const auto trouve = section.find(cle);
    return trouve == section.end() ? rien : *trouve;
}

// Strict on the type: 1 or "true" in the file is no boolean and gives `defaut`.
bool lire_booleen(const Arbre& valeur, bool defaut) {
    return valeur.is_boolean() ? valeur.get<bool>() : defaut;
}

std::string texte(const Arbre& section, const char* cle, const std::string& defaut = "") {
    return lire_texte(champ(section, cle), defaut);
}

int entier(const Arbre& section, const char* cle, int defaut) {
    return lire_entier(champ(section, cle), defaut);
}

}  // namespace

Reglages::IA Reglages::IA::lire(const Arbre& section) {
    IA ia;
    ia.provider = texte(section, "provider", ia.provider);
    ia.model = texte(section, "model");
    ia.base_url = texte(section, "base_url");
    const Arbre& fallback = champ(section, "fallback");
    if (fallback.is_array())
        for (const Arbre& code : fallback)
            if (code.is_string()) ia.fallback.push_back(code.get<std::string>());
    for (const auto& f : FOURNISSEURS) {
        // The temporary string gives `champ` a null-terminated key and lives until the end of the
        // statement; the reference returned points into `section` or to the static null, not to
        // the key.
        const Arbre& propre = champ(section, std::string(f.code).c_str());
        if (propre.is_object())
            ia.propres[std::string(f.code)] = {texte(propre, "model"), texte(propre, "base_url")};
    }
    return ia;
}

std::vector<std::string> Reglages::IA::codes() const {
    // Provider "a" with fallback "b", "a", "none", "b" gives "a", "b". The provider itself is not
    // filtered, so the list is never empty but may begin with "none".
    std::vector<std::string> chaine{provider};
    for (const auto& code : fallback)
        if (code != AUCUNE_IA && std::find(chaine.begin(), chaine.end(), code) == chaine.end())
            chaine.push_back(code);
    return chaine;
}

Reglages::Fournisseur Reglages::IA::de(const std::string& code) const {
    Fournisseur r;
    if (const auto trouve = propres.find(code); trouve != propres.end()) r = trouve->second;
    if (code == provider) {
        // Each value falls back separately: a main provider with its own model but no address of
        // its own keeps that model and takes the flat address.
        if (r.model.empty()) r.model = model;
        if (r.base_url.empty()) r.base_url = base_url;
    }
    return r;
}

Reglages::Synchro Reglages::Synchro::lire(const Arbre& section) {
    Synchro s;
    s.enabled = lire_booleen(champ(section, "enabled"), s.enabled);
    s.url = texte(section, "url", s.url);
    const Arbre& host = champ(section, "host");
    // Does not fall back to the member's initial value as the other fields do: a missing or
    // non-text host becomes nullopt, while an empty text stays an empty text.
    s.host = host.is_string() ? std::optional(host.get<std::string>()) : std::nullopt;
    s.interval_seconds = entier(section, "interval_seconds", s.interval_seconds);
    return s;
}

Reglages::Dictee Reglages::Dictee::lire(const Arbre& section) {
    Dictee d;
    d.moteur = texte(section, "moteur", d.moteur);
    d.modele_vosk = texte(section, "modele_vosk");
    d.commande = texte(section, "commande");
    d.duree_max = entier(section, "duree_max", d.duree_max);
    const Arbre& peripherique = champ(section, "peripherique");
    // The range is compared as long long before narrowing, so 3000000000 leaves the device unset
    // instead of wrapping to another number.
    if (peripherique.is_number_integer() &&
        peripherique.get<long long>() >= std::numeric_limits<int>::min() &&
        peripherique.get<long long>() <= std::numeric_limits<int>::max())
        d.peripherique = peripherique.get<int>();
    d.modele = texte(section, "modele", d.modele);
    return d;
}

Reglages Reglages::lire(const Arbre& arbre) {
    Reglages r;
    const Arbre& ui = champ(arbre, "ui");
    r.ui.reapparition_minutes = entier(ui, "reapparition_minutes", r.ui.reapparition_minutes);
    r.ui.taille_police = entier(ui, "taille_police", r.ui.taille_police);
    r.ui.largeur = entier(ui, "largeur", r.ui.largeur);
    r.ui.hauteur = entier(ui, "hauteur", r.ui.hauteur);
    r.ui.mode_fenetre = texte(ui, "mode_fenetre", r.ui.mode_fenetre);
    r.ai = IA::lire(champ(arbre, "ai"));
    r.sync = Synchro::lire(champ(champ(arbre, "sync"), "qova_core"));
    const Arbre& alertes = champ(arbre, "alertes");
    r.alertes.notification = lire_booleen(champ(alertes, "notification"), r.alertes.notification);
    r.alertes.son = lire_booleen(champ(alertes, "son"), r.alertes.son);
    r.alertes.retard_max_heures = entier(alertes, "retard_max_heures", r.alertes.retard_max_heures);
    r.dictee = Dictee::lire(champ(arbre, "dictee"));
    r.tray = lire_booleen(champ(champ(arbre, "tray"), "enabled"), r.tray);
    r.langue = texte(arbre, "langue", r.langue);
    r.onboarding_fait = lire_booleen(champ(arbre, "onboarding_fait"), r.onboarding_fait);
    return r;
}

const Arbre& Reglages::defauts() {
    static const Arbre arbre = [] {
        const Reglages d;
        // A brace list becomes a JSON object only when each of its elements is a pair starting
        // with a string; one element of another shape would turn it into an array.
        return Arbre{
            {"version", 1},
            {"ui",
             {{"reapparition_minutes", d.ui.reapparition_minutes},
              {"taille_police", d.ui.taille_police},
              {"largeur", d.ui.largeur},
              {"hauteur", d.ui.hauteur}}},
            {"ai",
             {{"provider", d.ai.provider}, {"model", d.ai.model}, {"base_url", d.ai.base_url}}},
            {"sync",
             {{"qova_core",
               {{"enabled", d.sync.enabled},
                {"url", d.sync.url},
                {"host", *d.sync.host},
                {"interval_seconds", d.sync.interval_seconds}}}}},
            // Written in every saved file since the first version; nothing reads it: the
            // notifications' switch is `alertes.notification`.
            {"notifications", {{"desktop", true}}},
            {"alertes",
             {{"notification", d.alertes.notification},
              {"son", d.alertes.son},
              {"retard_max_heures", d.alertes.retard_max_heures}}},
            {"dictee",
             {{"moteur", d.dictee.moteur},
              {"modele_vosk", d.dictee.modele_vosk},
              {"commande", d.dictee.commande},
              {"duree_max", d.dictee.duree_max}}},
            {"tray", {{"enabled", d.tray}}},
            {"langue", d.langue},
            {"onboarding_fait", d.onboarding_fait},
        };
    }();
    return arbre;
}

Arbre& Changements::section(const char* cle) {
    // Creates the key when it is missing. The reference holds only until another key is added to
    // the root, since ordered_json keeps its entries in a vector: finish with one section before
    // asking for the next.
    auto& s = arbre_[cle];
    if (!s.is_object()) s = Arbre::object();
    return s;
}

void Changements::taille_fenetre(int largeur, int hauteur) {
    auto& ui = section("ui");
    ui["largeur"] = largeur;
    ui["hauteur"] = hauteur;
}

void Changements::reapparition(int minutes) {
    section("ui")["reapparition_minutes"] = minutes;
}

void Changements::alertes(const Reglages::Alertes& alertes) {
    auto& s = section("alertes");
    s["notification"] = alertes.notification;
    s["son"] = alertes.son;
    s["retard_max_heures"] = alertes.retard_max_heures;
}

void Changements::langue(const std::string& code) {
    arbre_["langue"] = code;
}

void Changements::onboarding_fait() {
    arbre_["onboarding_fait"] = true;
}

void Changements::fournisseur_principal(std::string_view code,
                                        const std::optional<std::string>& model,
                                        const std::optional<std::string>& base_url) {
    auto& ia = section("ai");
    ia["provider"] = code;
    // nullopt keeps the stored value, whereas an empty string overwrites it.
    if (model) ia["model"] = *model;
    if (base_url) ia["base_url"] = *base_url;
}

void Changements::ia(const Reglages::IA& ia) {
    // Built from nothing and then assigned whole, so that a value cleared by the user disappears;
    // merging into the old section would leave it there.
    Arbre s = Arbre::object();
    s["provider"] = ia.provider;
    s["fallback"] = ia.fallback;
    s["model"] = ia.model;
    s["base_url"] = ia.base_url;
    // Only the values set, in the table's order.
    for (const auto& f : FOURNISSEURS) {
        const auto trouve = ia.propres.find(std::string(f.code));
        if (trouve == ia.propres.end()) continue;
        Arbre propre = Arbre::object();
        if (!trouve->second.model.empty()) propre["model"] = trouve->second.model;
        if (!trouve->second.base_url.empty()) propre["base_url"] = trouve->second.base_url;
        // A provider with neither value gets no key at all; read back, `de` gives the same empty
        // settings for it.
        if (!propre.empty()) s[std::string(f.code)] = std::move(propre);
    }
    arbre_["ai"] = std::move(s);
}

void Changements::dictee(const Reglages::Dictee& dictee) {
    auto& s = section("dictee");
    s["moteur"] = dictee.moteur;
    s["commande"] = dictee.commande;
    s["duree_max"] = dictee.duree_max;
    // Null is written when no device is chosen: leaving the key alone would keep the previous
    // device number. `lire` takes null as none, since it is no integer.
    s["peripherique"] = dictee.peripherique ? Arbre(*dictee.peripherique) : Arbre();
}

}  // namespace qova::core
