#pragma once

// How one alert of the companion service reads as the fields of a mirrored reminder.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/rappel.h"

namespace qova::sync {

using Alerte = nlohmann::ordered_json;

// The value of `cle` as text: a string as it is, a number or boolean as JSON writes it, and
// empty for null or a missing key.
std::string texte_de(const Alerte& alerte, const char* cle);

// The local status of the service's "status": unknown values and a missing one are "active".
core::Statut statut_local(const Alerte& alerte);

// The service's "severity" when it is one the store knows, else "normal".
core::Niveau severite(const Alerte& alerte);

// The body shown: "body", else "title", cleaned as typed text is (texte_recu); "Rappel" when
// both are empty.
std::string corps_affiche(const Alerte& alerte);
// "title", cleaned the same way.
std::string titre(const Alerte& alerte);

// "version" when it is an integer; absent otherwise.
std::optional<std::int64_t> version(const Alerte& alerte);

// The instant under `cle`, to the second; absent when missing or unreadable.
std::optional<core::Horodatage> horodatage(const Alerte& alerte, const char* cle);

}  // namespace qova::sync
