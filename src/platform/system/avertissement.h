#pragma once

#include <string>
#include <string_view>

namespace qova::platform {

// Warnings of the file helpers, which one-shot commands link: they go to the log through this
// hook instead of the logger, so that those commands start without loading the logging library.
// Setting the log's sinks (definir_sorties) connects the hook; until then a warning goes
// nowhere, as a logger's line does before the log is prepared.
using Avertisseur = void (*)(std::string_view domaine, const std::string& message);

// Sends `message` as a WARNING of the logger `domaine`.
void avertir(std::string_view domaine, const std::string& message);

void definir_avertisseur(Avertisseur avertisseur);

}  // namespace qova::platform
