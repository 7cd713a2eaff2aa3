#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/echange.h"
#include "ai/fournisseur.h"
#include "core/temps.h"
#include "i18n/traduction.h"

namespace qova::test {

// Tuesday 15 December 2026, 11:00 in Paris.
inline const core::Instant MAINTENANT = *core::depuis_iso("2026-12-15T10:00:00Z");

// The system prompt at MAINTENANT in Paris, written out in full.
inline const std::string CONTEXTE_PARIS =
    "Tu extrais un rappel d'une phrase (français, anglais ou espagnol).\n\n"
    "Nous sommes mardi 15/12/2026 11:00 (fuseau de l'utilisateur : CET, décalage +01:00).\n\n"
    "Réponds UNIQUEMENT par un objet JSON, sans aucun texte autour :\n"
    "{\"body\": \"...\", \"title\": \"\", \"due_at\": \"...\", \"severity\": \"...\"}\n\n"
    "- body : ce qu'il faut faire, SANS l'expression de temps.\n"
    "  « Rappelle-moi d'appeler Pierre lundi à 14h » -> body \"Appeler Pierre\".\n"
    "- due_at : date et heure en ISO 8601 AVEC le décalage du fuseau de l'utilisateur,\n"
    "  par exemple \"2026-09-08T14:00:00+01:00\". Les heures citées sont des heures\n"
    "  LOCALES, jamais UTC. Mets exactement null s'il n'y a aucune date ni heure.\n"
    "- severity : \"urgent\" seulement si la phrase le dit, \"important\" si elle insiste,\n"
    "  sinon \"normal\".";

// A JSON string literal with non-ASCII characters as \u escapes, as the providers send it.
inline std::string chaine_json(const std::string& texte) {
    return nlohmann::json(texte).dump(-1, ' ', true);
}

// Paris time and French messages, as the program runs for these tests.
inline void a_paris() {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    i18n::definir_langue("fr");
}

// A connection test's outcome as the settings window shows it, in the current language.
inline std::string affichage(const ai::ResultatTest& resultat) {
    return resultat.affichage([](const core::Message& m) { return i18n::t(m); });
}

// The platform's client with a shorter time-out and, for HTTPS, a test authority.
inline ai::Transport transport_de_test(double timeout_max, std::string fichier_ca = "") {
    return [=](const platform::RequeteHttp& requete, platform::OptionsHttp options) {
        options.timeout = std::min(options.timeout, timeout_max);
        options.fichier_ca = fichier_ca;
        return platform::envoyer(requete, options);
    };
}

}  // namespace qova::test
