#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qova::i18n {

struct Langue {
    std::string_view code;
    std::string_view nom;  // shown as is in every language
};

// In the order the language choices are offered.
inline constexpr std::array<Langue, 3> LANGUES{{
    {"fr", "Français"},
    {"en", "English"},
    {"es", "Español"},
}};

// Used until a language is chosen, for any unsupported code, and as every lookup's fallback.
inline constexpr std::string_view LANGUE_DEFAUT = "en";

bool est_prise_en_charge(std::string_view code);

// "fr", "en" or "es" from the environment (LC_ALL, LC_MESSAGES, LANG, LANGUAGE), then the
// process locale, then on Windows the user's interface language: the first usable candidate
// decides, and an unsupported one gives the default.
std::string detecter_langue_systeme();

}  // namespace qova::i18n
