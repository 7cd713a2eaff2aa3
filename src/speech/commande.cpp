/*
 * Transcribes a recording by running the user's command line on it and returning what it prints.
 * The WAV path is put into the command, the process is awaited up to the delay, and its output is
 * cleaned into valid, trimmed UTF-8. A failed start, a time-out and a failure status each end in
 * DicteeIndisponible.
 */
#include "speech/commande.h"

#include "core/texte.h"
#include "core/utf8.h"
#include "platform/processes/processus.h"

namespace qova::speech {
namespace {

// The path as is: a template whose paths may hold spaces quotes the placeholder itself.
std::string remplacer(std::string commande, const std::string& wav) {
    static const std::string MARQUE = "{wav}";
    // The search resumes after the inserted path, so a path that itself contains "{wav}" cannot
    // loop forever.
    for (std::size_t i = commande.find(MARQUE); i != std::string::npos;
         i = commande.find(MARQUE, i + wav.size()))
        commande.replace(i, MARQUE.size(), wav);
    return commande;
}

// Undecodable bytes are dropped rather than shown as replacement signs in the input box.
std::string texte_utf8(const std::string& sortie) {
    static const std::string REMPLACEMENT = "\xEF\xBF\xBD";
    std::string texte = core::utf8_repare(sortie);
    // This also removes replacement signs that the command printed itself.
    for (std::size_t i; (i = texte.find(REMPLACEMENT)) != std::string::npos;)
        texte.erase(i, REMPLACEMENT.size());
    return core::sans_blancs(texte);
}

}  // namespace

std::string DicteeCommande::transcrire(const std::filesystem::path& wav) {
    using platform::Processus;
    // Optional so that only the start is inside the try block, while the process outlives it.
    std::optional<Processus> processus;
    try {
        processus.emplace(std::vector<std::string>{remplacer(commande, wav.string())},
                          Processus::Options{.sortie = Processus::Sortie::capturee,
                                             .erreurs = Processus::Sortie::capturee,
                                             .sans_fenetre = true,
                                             .groupe = true,
                                             .ligne_utilisateur = true,
                                             .taille_max = SORTIE_MAX});
    } catch (const std::exception& e) {
        throw DicteeIndisponible("dictee.err.externe", {{"raison", e.what()}});
    }
    const std::optional<int> statut = processus->attendre(delai_);
    if (!statut) {
        // The second wait has no limit, so the kill must come first. With the default delay the
        // message shows 120000 / 1000 = 120 s.
        processus->tuer();
        processus->attendre();
        throw DicteeIndisponible(
            "dictee.err.externe",
            {{"raison", "délai de " + std::to_string(delai_.count() / 1000) + " s dépassé"}});
    }
    if (*statut != 0) throw DicteeIndisponible("dictee.err.externe2");
    return texte_utf8(processus->sortie());
}

}  // namespace qova::speech
