#pragma once

// The texts of the connection tests. The language tables live above this layer: the
// application gives the lookup once at start.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qova::ai {

using Valeurs = std::vector<std::pair<std::string, std::string>>;
using Traduction = std::function<std::string(std::string_view cle, const Valeurs& valeurs)>;

// The lookup of the user's language; without one, a message is its key.
void definir_traduction(Traduction traduction);

std::string message(std::string_view cle, const Valeurs& valeurs = {});

}  // namespace qova::ai
