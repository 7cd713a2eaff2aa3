#include "app/commandes.h"

#include <system_error>

#include "platform/files/fichier_verrouille.h"
#include "platform/files/fichiers.h"

namespace qova::app {
namespace fs = std::filesystem;
namespace {

// The file is moved under this name before it is read, so that writers start a new one.
constexpr const char* EN_LECTURE = "commandes.lecture";

// Command words are a few bytes; a bigger file is junk and only its start is looked at.
constexpr std::size_t LIMITE = 64 * 1024;

std::vector<std::string> mots_de(std::string_view texte) {
    std::vector<std::string> mots;
    constexpr std::string_view blancs = " \t\n\r\v\f";
    for (std::size_t debut = texte.find_first_not_of(blancs); debut != std::string_view::npos;) {
        std::size_t fin = texte.find_first_of(blancs, debut);
        mots.emplace_back(texte.substr(debut, fin - debut));
        debut = texte.find_first_not_of(blancs, fin);
    }
    return mots;
}

// Reads and removes a file already moved aside. If it cannot be removed its words are not
// returned either: executing them again at every tick would be worse than dropping them.
std::vector<std::string> prendre(const fs::path& fichier) {
    auto texte = platform::lire_verrouille(fichier, LIMITE);
    if (!texte) return {};
    std::error_code erreur;
    if (!fs::remove(fichier, erreur)) return {};
    return mots_de(*texte);
}

}  // namespace

void envoyer_commande(const fs::path& state_dir, std::string_view mot) {
    platform::ajouter_verrouille(state_dir / FICHIER_COMMANDES, std::string(mot) + "\n");
}

std::vector<std::string> lire_commandes(const fs::path& state_dir) {
    const fs::path fichier = state_dir / FICHIER_COMMANDES;
    const fs::path en_lecture = state_dir / EN_LECTURE;
    // Left behind by a reading that was interrupted: those words come first.
    std::vector<std::string> mots = prendre(en_lecture);
    auto texte = platform::lire_tout(fichier, LIMITE);
    if (!texte || mots_de(*texte).empty()) return mots;
    std::error_code erreur;
    fs::rename(fichier, en_lecture, erreur);
    if (erreur) return mots;
    auto nouveaux = prendre(en_lecture);
    mots.insert(mots.end(), nouveaux.begin(), nouveaux.end());
    return mots;
}

}  // namespace qova::app
