#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qova::app {

inline constexpr const char* FICHIER_COMMANDES = "commandes";

// Appends `mot` and a line end to "commandes" in the state folder, creating the file when
// missing. Safe against a reader taking the file at the same moment. Failures throw
// std::system_error.
void envoyer_commande(const std::filesystem::path& state_dir, std::string_view mot);

// Takes every word written to "commandes" since the last call, in the order written, and
// removes them from the file so that each is executed once. A file holding only blanks is
// left as it is. Words appended while it runs are returned now or by the next call, never
// lost. Never throws for a missing, unreadable or garbage file.
std::vector<std::string> lire_commandes(const std::filesystem::path& state_dir);

}  // namespace qova::app
