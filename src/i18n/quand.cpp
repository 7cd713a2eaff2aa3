/*
 * Words a time relative to the current day, and a delay in hours and minutes. Instants are
 * converted to local time first, then the difference in calendar days, not in elapsed hours, picks
 * the translation key.
 */
#include "i18n/quand.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "core/heure_locale.h"
#include "i18n/traduction.h"

namespace qova::i18n {

using namespace std::chrono;

namespace {

sys_days date_de(const core::HeureLocale& h) {
    return sys_days{year{h.annee} / month{static_cast<unsigned>(h.mois)} /
                    day{static_cast<unsigned>(h.jour)}};
}

}  // namespace

std::string quand_lisible(const std::optional<core::Instant>& moment,
                          const std::optional<core::Instant>& maintenant) {
    if (!moment) return i18n::t("quand.sans");
    auto local = core::heure_locale(*moment);
    auto reference = core::heure_locale(maintenant.value_or(core::maintenant_utc()));
    auto heure = fmt::format("{:02}:{:02}", local.heure, local.minute);
    // From 23:50 to 00:10 the difference is 1, so "tomorrow", though only twenty minutes pass.
    // Past days give a negative number and take the dated form below.
    auto ecart = (date_de(local) - date_de(reference)).count();
    if (ecart == 0) return i18n::t("quand.aujourdhui", {{"heure", heure}});
    if (ecart == 1) return i18n::t("quand.demain", {{"heure", heure}});
    return i18n::t("quand.date", {{"jour", local.jour},
                                  {"mois", i18n::t("mois." + std::to_string(local.mois))},
                                  {"heure", heure}});
}

std::string quand_local(const core::Rappel& rappel) {
    if (auto echeance = rappel.echeance()) return quand_lisible(echeance);
    return quand_lisible(core::Instant{rappel.created_at});
}

std::string retard_lisible(std::chrono::seconds retard) {
    // The cast truncates, so 119 s gives 1 minute; zero and negative delays are raised to 1.
    const auto minutes =
        std::max<std::int64_t>(1, duration_cast<std::chrono::minutes>(retard).count());
    if (minutes < 60) return fmt::format("{} min", minutes);
    if (minutes % 60 == 0) return fmt::format("{} h", minutes / 60);
    // 125 minutes gives "2 h 05".
    return fmt::format("{} h {:02}", minutes / 60, minutes % 60);
}

}  // namespace qova::i18n
