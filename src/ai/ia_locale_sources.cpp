/*
 * Settles which addresses the engine archive and the model come from, and which SHA-256 digest
 * each is expected to have. The published set is the starting point: moteur_de picks the
 * platform's row in MOTEURS, and publiees copies its pinned digest. sources_d_essai then overlays
 * the fields of a JSON file on that set. Separately, empreinte_publiee downloads a publisher's
 * listing, tries the two known layouts in turn and accepts only a well-formed digest.
 */
#include "ai/ia_locale_sources.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/json_borne.h"
#include "core/message.h"
#include "platform/network/http.h"

// Digests pinned at configure time (CMake cache variables); empty means "ask the publisher".
#ifndef QOVA_SHA256_MOTEUR_LINUX
#define QOVA_SHA256_MOTEUR_LINUX ""
#endif
#ifndef QOVA_SHA256_MOTEUR_WIN32
#define QOVA_SHA256_MOTEUR_WIN32 ""
#endif
#ifndef QOVA_SHA256_MODELE
#define QOVA_SHA256_MODELE ""
#endif

namespace qova::ai {
namespace {

// Uppercase hex is refused as well as a wrong length, so a digest listed as "AB…" is treated like
// a missing one.
bool empreinte_valide(const std::string& texte) {
    return texte.size() == 64 && std::all_of(texte.begin(), texte.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A value that is not an object, an absent key and a non-string value all give "", which lets
// callers walk JSON of any shape without a type exception.
std::string texte_de(const nlohmann::ordered_json& objet, const char* cle) {
    if (!objet.is_object()) return {};
    const auto it = objet.find(cle);
    return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A release description: {"assets": [{"name": …, "digest": "sha256:<hex>"}]}.
std::string dans_publication(const nlohmann::ordered_json& liste, const std::string& fichier) {
    const auto assets = liste.is_object() ? liste.find("assets") : liste.end();
    if (assets == liste.end() || !assets->is_array()) return {};
    for (const auto& asset : *assets) {
        // An asset with the right name but another kind of digest is passed over and the search
        // goes on. The prefix "sha256:" has 7 characters, so "sha256:ab…" gives "ab…".
        const std::string digest = texte_de(asset, "digest");
        if (texte_de(asset, "name") == fichier && digest.starts_with("sha256:"))
            return digest.substr(7);
    }
    return {};
}

// A repository file list: [{"path": …, "lfs": {"oid": <hex>}}].
std::string dans_depot(const nlohmann::ordered_json& liste, const std::string& fichier) {
    if (!liste.is_array()) return {};
    // The contains test must come before entree["lfs"]: on a const JSON value, operator[] does not
    // create a missing key and reading one is undefined.
    for (const auto& entree : liste)
        if (texte_de(entree, "path") == fichier && entree.contains("lfs"))
            return texte_de(entree["lfs"], "oid");
    return {};
}

}  // namespace

const std::array<ArchiveMoteur, 2> MOTEURS = {{
    {"linux", "llama-b10792-bin-ubuntu-x64.tar.gz", 16, QOVA_SHA256_MOTEUR_LINUX},
    {"win32", "llama-b10792-bin-win-cpu-x64.zip", 18, QOVA_SHA256_MOTEUR_WIN32},
}};

// Initialised from a literal, hence ready before any dynamic initialiser that builds a
// SourcesIALocale.
const char* const MODELE_SHA256 = QOVA_SHA256_MODELE;

// Returns a copy of the row; its pointers refer to string literals, so they stay valid for the
// whole run.
std::optional<ArchiveMoteur> moteur_de(const std::string& plateforme) {
    for (const ArchiveMoteur& m : MOTEURS)
        if (m.plateforme == plateforme) return m;
    return std::nullopt;
}

// An unknown platform leaves moteur_sha256 empty, exactly like a platform without a pinned digest;
// the other fields keep their member initialisers.
SourcesIALocale SourcesIALocale::publiees(const std::string& plateforme) {
    SourcesIALocale sources;
    if (const auto moteur = moteur_de(plateforme)) sources.moteur_sha256 = moteur->sha256;
    return sources;
}

std::optional<SourcesIALocale> sources_d_essai(const std::string& plateforme) {
    const char* chemin = std::getenv("QOVA_IA_LOCALE_SOURCES");
    if (!chemin || !*chemin) return std::nullopt;
    nlohmann::ordered_json fichier;
    try {
        fichier = core::lire_json_fichier(chemin, 64 * 1024);
    } catch (const std::exception& erreur) {
        // The variable's name is put in front so that the message tells which setting led to the
        // unreadable file.
        throw std::runtime_error(std::string("QOVA_IA_LOCALE_SOURCES : ") + erreur.what());
    }
    SourcesIALocale sources = SourcesIALocale::publiees(plateforme);
    // Each pair holds a pointer into `sources`, so writing through `champ` fills that object. A
    // key that is present replaces the published value even when it is not a string: texte_de then
    // gives "".
    for (auto [cle, champ] : {std::pair{"moteur_url", &sources.moteur_url},
                              {"moteur_meta", &sources.moteur_meta},
                              {"moteur_sha256", &sources.moteur_sha256},
                              {"modele_url", &sources.modele_url},
                              {"modele_meta", &sources.modele_meta},
                              {"modele_sha256", &sources.modele_sha256},
                              {"fichier_ca", &sources.fichier_ca}})
        if (fichier.contains(cle)) *champ = texte_de(fichier, cle);
    if (fichier.is_object() && fichier.contains("port") && fichier["port"].is_number_integer())
        sources.port = fichier["port"].get<int>();
    // Only a non-negative integer is taken: -1 or "12" leaves the published size in place.
    if (fichier.is_object() && fichier.contains("modele_taille") &&
        fichier["modele_taille"].is_number_unsigned())
        sources.modele_taille = fichier["modele_taille"].get<std::uint64_t>();
    return sources;
}

std::string empreinte_publiee(const std::string& adresse, const std::string& fichier,
                              const std::string& fichier_ca) {
    // Built once, so that a failed request, a bad status, unreadable JSON and a missing digest all
    // reach the caller as the same error.
    const core::ErreurUtilisateur introuvable(
        "empreinte introuvable (" + fichier + ")",
        core::Message{"ialoc.err.empreinte_introuvable", {{"fichier", fichier}}});
    platform::RequeteHttp requete{.url = adresse};
    requete.entetes.emplace_back("Accept", "application/json");
    platform::ReponseHttp reponse;
    try {
        reponse = platform::envoyer(
            requete, {.timeout = 60.0, .taille_max = 8'000'000, .fichier_ca = fichier_ca});
    } catch (const platform::ErreurHttp&) {
        throw introuvable;
    }
    if (reponse.statut != 200) throw introuvable;
    nlohmann::ordered_json liste;
    try {
        liste = core::lire_json(reponse.corps);
    } catch (const std::exception&) {
        throw introuvable;
    }
    // A repository list is a JSON array, for which dans_publication gives "", so the second layout
    // is tried. An entry found in neither is still "" and fails the length test of
    // empreinte_valide.
    std::string empreinte = dans_publication(liste, fichier);
    if (empreinte.empty()) empreinte = dans_depot(liste, fichier);
    if (!empreinte_valide(empreinte)) throw introuvable;
    return empreinte;
}

}  // namespace qova::ai
