#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/langues.h"
#include "i18n/ressources.h"
#include "i18n/valeur.h"

namespace qova::i18n {

// One language's texts, key to text.
using Table = std::map<std::string, std::string, std::less<>>;

using Ecouteur = std::function<void(const std::string& code)>;

// The texts of every language of one localisation folder, the current language and the
// listeners told of its changes. Safe to use from several threads; listeners are called on
// the thread that sets the language.
class Traductions {
  public:
    explicit Traductions(std::filesystem::path dossier);

    // The table of `code`, read at first use and kept; a missing or broken file (or a code
    // that is no supported language) gives an empty table. The reference stays valid.
    const Table& charger(std::string_view code);

    // Makes `code` current when supported (otherwise the default), tells every listener even
    // when nothing changed, and returns the code now current.
    std::string definir_langue(std::string_view code);
    std::string langue_courante() const;
    void sur_changement(Ecouteur ecouteur);

    // The current language's text, else the English one, else the key; placeholders filled
    // when values are given. Never throws for a missing or malformed text.
    std::string t(std::string_view cle) const;
    std::string t(std::string_view cle, const Valeurs& valeurs) const;
    std::string t(const core::Message& message) const;

  private:
    const Table& charger_verrouille(std::string_view code) const;
    std::string texte(std::string_view cle) const;

    std::filesystem::path dossier_;
    mutable std::mutex verrou_;
    mutable std::map<std::string, Table, std::less<>> cache_;
    std::string courante_{LANGUE_DEFAUT};
    std::vector<Ecouteur> ecouteurs_;
};

// The process-wide translations, over `dossier_traductions()`; the free functions use them.
Traductions& traductions();

const Table& charger(std::string_view code);
std::string definir_langue(std::string_view code);
std::string langue_courante();
void sur_changement(Ecouteur ecouteur);
std::string t(std::string_view cle);
std::string t(std::string_view cle, const Valeurs& valeurs);
std::string t(const core::Message& message);

}  // namespace qova::i18n
