/*
 * Builds the system prompt for one instant by filling the placeholders of a fixed French template.
 * The instant is broken down once into local calendar fields, and these feed the substitutions, so
 * weekday, date and offset agree with each other. When the conversion fails, neutral texts are put
 * in and no error is raised.
 */
#include "ai/contexte.h"

#include <cstdio>
#include <ctime>

namespace qova::ai {

const char* const _PROMPT =
    "Tu extrais un rappel d'une phrase (français, anglais ou espagnol).\n"
    "\n"
    "Nous sommes {jour} {maintenant} (fuseau de l'utilisateur : {tz}, décalage {offset}).\n"
    "\n"
    "Réponds UNIQUEMENT par un objet JSON, sans aucun texte autour :\n"
    "{\"body\": \"...\", \"title\": \"\", \"due_at\": \"...\", \"severity\": \"...\"}\n"
    "\n"
    "- body : ce qu'il faut faire, SANS l'expression de temps.\n"
    "  « Rappelle-moi d'appeler Pierre lundi à 14h » -> body \"Appeler Pierre\".\n"
    "- due_at : date et heure en ISO 8601 AVEC le décalage du fuseau de l'utilisateur,\n"
    "  par exemple \"2026-09-08T14:00:00{offset}\". Les heures citées sont des heures\n"
    "  LOCALES, jamais UTC. Mets exactement null s'il n'y a aucune date ni heure.\n"
    "- severity : \"urgent\" seulement si la phrase le dit, \"important\" si elle insiste,\n"
    "  sinon \"normal\".";

namespace {

constexpr const char* JOURS[] = {"lundi",    "mardi",  "mercredi", "jeudi",
                                 "vendredi", "samedi", "dimanche"};

void remplacer_tout(std::string& texte, std::string_view motif, std::string_view valeur) {
    // The search resumes after the inserted value, so a value that contains the pattern is not
    // replaced again and the loop ends.
    for (auto pos = texte.find(motif); pos != std::string::npos;
         pos = texte.find(motif, pos + valeur.size()))
        texte.replace(pos, motif.size(), valeur);
}

std::string decalage(const std::tm& local) {
    const long minutes = local.tm_gmtoff / 60;
    // The sign is printed apart because quotient and remainder of a negative number would both
    // carry a minus: an offset of -12600 seconds gives -210 minutes, then 210, printed as
    // "-03:30".
    const long absolu = minutes < 0 ? -minutes : minutes;
    char texte[40];
    std::snprintf(texte, sizeof texte, "%c%02ld:%02ld", minutes < 0 ? '-' : '+', absolu / 60,
                  absolu % 60);
    return texte;
}

}  // namespace

std::string _contexte(core::Instant now) {
    // The C library's local zone honours TZ; tzset() picks up a TZ changed since the last call.
    tzset();
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::seconds>(now));
    std::tm local{};
    const bool connu = localtime_r(&t, &local) != nullptr;
    char maintenant[32] = "";
    if (connu) std::strftime(maintenant, sizeof maintenant, "%d/%m/%Y %H:%M", &local);
    const bool zone = connu && local.tm_zone != nullptr && *local.tm_zone != '\0';

    std::string texte = _PROMPT;
    // tm_wday counts from Sunday as 0 while JOURS starts on Monday: Sunday gives (0 + 6) % 7 = 6,
    // "dimanche", and Monday gives 0, "lundi".
    remplacer_tout(texte, "{jour}", connu ? JOURS[(local.tm_wday + 6) % 7] : "");
    remplacer_tout(texte, "{maintenant}", maintenant);
    remplacer_tout(texte, "{tz}", zone ? local.tm_zone : "local");
    remplacer_tout(texte, "{offset}", connu ? decalage(local) : "+00:00");
    return texte;
}

}  // namespace qova::ai
