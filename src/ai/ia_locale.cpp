/*
 * Installs a model server under the data directory, then starts, watches and stops it as a child
 * process. Engine and model reach their final names only when complete, which is why installee()
 * can judge by the presence of files. Starting reuses a healthy server already on the port, or
 * else spawns one and polls its health page until a deadline. verrou_ guards the child's handle,
 * while the arrets_ counter lets a stop interrupt a start that is still waiting.
 */
#include "ai/ia_locale.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/message.h"
#include "platform/files/archive.h"
#include "platform/files/fichiers.h"
#include "platform/network/http.h"
#include "platform/network/reseau.h"
#include "platform/network/telechargement.h"
#include "platform/processes/processus.h"
#include "platform/system/journal.h"
#include "platform/system/systeme.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace qova::ai {
namespace {

// Shared by the downloads and nettoyer_restes(), which deletes what starts with it in `dossier`; a
// file meant to stay there must not use this prefix.
constexpr const char* PREFIXE = "voro-ia-";
// Extraction happens here and is renamed onto `moteur_dir` only when complete, so that a
// crash never leaves a half engine that would pass for installed.
constexpr const char* PARTIEL = "moteur.partiel";
constexpr auto PAS = 500ms;

auto log() {
    return platform::journal("pinlet.ia_locale");
}

std::optional<fs::path> chercher_serveur(const fs::path& racine) {
    const fs::path nom = platform::nom_programme("llama-server");
    std::error_code erreur;
    // Directory links are not followed: the search stays inside the extracted engine.
    fs::recursive_directory_iterator it(racine, fs::directory_options::skip_permission_denied,
                                        erreur);
    // With the error_code overloads a traversal error ends the search instead of throwing, so an
    // engine directory that does not exist simply means no server.
    for (; !erreur && it != fs::recursive_directory_iterator(); it.increment(erreur))
        if (it->path().filename() == nom && it->is_regular_file(erreur)) return it->path();
    return std::nullopt;
}

// One installation per process: two would write the same files.
std::mutex une_installation;

}  // namespace

// moteur_dir and modele are built from dossier. Members are initialised in declaration order, so
// dossier has to be declared ahead of both.
IALocale::IALocale(fs::path data_dir, std::optional<SourcesIALocale> sources)
    : dossier(data_dir / "ia-locale"),
      moteur_dir(dossier / "moteur"),
      modele(dossier / MODELE_FICHIER),
      sources_(sources ? std::move(*sources) : SourcesIALocale::publiees(plateforme())) {}

IALocale::~IALocale() {
    arreter();
}

std::string IALocale::plateforme() {
    return platform::systeme() == "windows" ? "win32" : "linux";
}

std::optional<fs::path> IALocale::executable() const {
    return chercher_serveur(moteur_dir);
}

bool IALocale::installee() const {
    std::error_code erreur;
    return fs::is_regular_file(modele, erreur) && executable().has_value();
}

std::string IALocale::url() const {
    return "http://127.0.0.1:" + std::to_string(sources_.port) + "/v1";
}

void IALocale::installer(const Progression& progression, const Annuler& annuler) {
    // try_to_lock makes a second caller fail at once with a message instead of waiting through a
    // long download. The lock is held until the function returns, so nettoyer_restes() cannot
    // delete the files of another installation running in this process.
    std::unique_lock seul(une_installation, std::try_to_lock);
    if (!seul)
        throw core::ErreurUtilisateur("une installation est déjà en cours",
                                      core::Message{"ialoc.err.en_cours"});
    fs::create_directories(dossier);
    nettoyer_restes();
    // Engine and model are checked separately, so a retry after a failed model download keeps the
    // engine already in place.
    if (!executable()) installer_moteur(progression, annuler);
    std::error_code erreur;
    if (!fs::is_regular_file(modele, erreur)) installer_modele(progression, annuler);
}

void IALocale::nettoyer_restes() const {
    std::error_code erreur;
    fs::remove_all(dossier / PARTIEL, erreur);
    for (const auto& entree : fs::directory_iterator(dossier, erreur))
        if (entree.path().filename().string().starts_with(PREFIXE))
            platform::supprimer(entree.path());
}

std::string IALocale::empreinte(const std::string& epinglee, const std::string& meta,
                                const std::string& fichier) const {
    return epinglee.empty() ? empreinte_publiee(meta, fichier, sources_.fichier_ca) : epinglee;
}

void IALocale::installer_moteur(const Progression& progression, const Annuler& annuler) {
    const auto moteur = moteur_de(plateforme());
    if (!moteur)
        throw core::ErreurUtilisateur("aucun moteur pour ce système",
                                      core::Message{"ialoc.err.systeme"});
    const std::string sha256 =
        empreinte(sources_.moteur_sha256, sources_.moteur_meta, moteur->fichier);
    const fs::path archive = _telecharger(sources_.moteur_url + moteur->fichier, sha256, "moteur",
                                          TAILLE_MAX_MOTEUR, 0, progression, annuler);
    const fs::path partiel = dossier / PARTIEL;
    std::error_code erreur;
    try {
        fs::create_directories(partiel);
        platform::extraire_archive(archive, partiel, TAILLE_MAX_EXTRAITE);
        // Looked for before the swap, so an archive without the server program never reaches
        // moteur_dir.
        const auto serveur = chercher_serveur(partiel);
        if (!serveur) throw std::runtime_error("llama-server absent de l'archive");
        platform::rendre_executable(*serveur);
        // The old directory goes first because a rename onto a non-empty directory fails. An error
        // here is ignored, but if it leaves files behind, the rename throws.
        fs::remove_all(moteur_dir, erreur);
        fs::rename(partiel, moteur_dir);
    } catch (...) {
        // The error_code overload keeps a failed removal from replacing the exception that is
        // passed on below.
        fs::remove_all(partiel, erreur);
        platform::supprimer(archive);
        throw;
    }
    platform::supprimer(archive);
}

void IALocale::installer_modele(const Progression& progression, const Annuler& annuler) {
    const std::string sha256 =
        empreinte(sources_.modele_sha256, sources_.modele_meta, MODELE_FICHIER);
    const fs::path fichier = _telecharger(sources_.modele_url, sha256, "modèle", TAILLE_MAX_MODELE,
                                          sources_.modele_taille, progression, annuler);
    try {
        platform::renommer(fichier, modele);
    } catch (...) {
        platform::supprimer(fichier);
        throw;
    }
}

fs::path IALocale::_telecharger(const std::string& url, const std::string& sha256,
                                const std::string& etape, std::uint64_t taille_max,
                                std::uint64_t taille_attendue, const Progression& progression,
                                const Annuler& annuler) {
    platform::Telechargement t{.url = url,
                               .sha256 = sha256,
                               .etape = etape,
                               .taille_max = taille_max,
                               .taille_attendue = taille_attendue,
                               .annuler = annuler,
                               .fichier_ca = sources_.fichier_ca};
    // The lambda holds references to `progression` and `etape`, so it must not be kept beyond this
    // call.
    if (progression)
        t.progression = [&](std::uint64_t lu, std::uint64_t total) {
            progression(etape, lu, total);
        };
    return platform::telecharger(t, dossier, PREFIXE).fichier;
}

std::chrono::seconds IALocale::delai_telechargement() const {
    // The longer of the two limits is returned, so it suits either download. A model size of 0
    // counts as unknown, and the size cap is used in its place.
    return std::max(platform::duree_max_pour(sources_.modele_taille ? sources_.modele_taille
                                                                    : TAILLE_MAX_MODELE),
                    platform::duree_max_pour(TAILLE_MAX_MOTEUR));
}

void IALocale::supprimer() {
    // The server is stopped first because Windows refuses to delete the program file of a running
    // process.
    arreter();
    std::error_code erreur;
    fs::remove_all(dossier, erreur);
}

bool IALocale::en_marche() const {
    platform::RequeteHttp requete{.url = "http://127.0.0.1:" + std::to_string(sources_.port) +
                                         "/health"};
    try {
        const auto reponse = platform::envoyer(
            requete,
            {.timeout = 1.0, .connexion_timeout = 1.0, .taille_max = 200, .tronquer = true});
        if (reponse.statut < 200 || reponse.statut >= 300) return false;
        if (reponse.corps.find("ok") == std::string::npos) return false;
    } catch (const std::exception&) {
        return false;
    }
    // An "ok" from the health page is not enough: another user's program could give the same
    // answer on this port, so the listener must also belong to this user.
    return platform::ecoute_de_l_utilisateur(sources_.port);
}

bool IALocale::port_occupe() const {
    return platform::port_ouvert(sources_.port, 500ms);
}

int IALocale::fils_serveur(unsigned processeurs) {
    // hardware_concurrency() returns 0 when the count is unknown, which is taken as 4. One
    // processor is left over where the bounds allow it: 0 gives 3, 2 gives 1 raised to 2, and 8
    // gives 7 lowered to 4.
    const int n = processeurs == 0 ? 4 : static_cast<int>(processeurs);
    return std::clamp(n - 1, 2, 4);
}

std::vector<std::string> IALocale::arguments(const fs::path& serveur) const {
    // The loopback host keeps the server out of reach of other machines. The port has to be the
    // one url() and en_marche() use, hence sources_.port in all three.
    return {serveur.string(),
            "-m",
            modele.string(),
            "--host",
            "127.0.0.1",
            "--port",
            std::to_string(sources_.port),
            "-t",
            std::to_string(fils_serveur(std::thread::hardware_concurrency())),
            "-c",
            "2048",
            "--log-disable"};
}

// Call with verrou_ held, since this may reset enfant_. Once poll() yields a value the process has
// ended, and dropping the handle lets a later demarrer() spawn a new one.
bool IALocale::enfant_vivant() {
    if (!enfant_) return false;
    if (!enfant_->poll()) return true;
    enfant_.reset();
    return false;
}

bool IALocale::demarrer(double attendre_s) {
    // Read before the first check, so that a stop requested while this start is under way changes
    // the count: 3 here and 4 in the loop make the start return false.
    const unsigned arrets = arrets_.load();
    if (!installee()) return false;
    if (en_marche()) return true;
    const auto limite =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::duration<double>(attendre_s));
    bool le_notre = false;
    {
        // Quick reloads must not start two servers: a child of ours still loading is waited for.
        std::lock_guard garde(verrou_);
        le_notre = enfant_vivant();
        // When another program holds the port nothing is spawned, as the new server could not bind
        // to it; the loop below then only waits for that listener to become healthy.
        if (!le_notre && !port_occupe()) {
            const auto serveur = executable();
            std::error_code erreur;
            // Checked again because the files may have gone since installee() looked.
            if (!serveur || !fs::is_regular_file(modele, erreur)) return false;
            enfant_ = std::make_unique<platform::Processus>(
                arguments(*serveur),
                platform::Processus::Options{.sortie = platform::Processus::Sortie::ignoree,
                                             .erreurs = platform::Processus::Sortie::ignoree,
                                             .sans_fenetre = true});
            le_notre = true;
        }
    }
    while (std::chrono::steady_clock::now() < limite) {
        if (arrets_.load() != arrets) return false;
        if (en_marche()) return true;
        if (le_notre) {
            // Locked for each check and not for the whole wait, so arreter() can get in between. A
            // child that has exited ends the wait early.
            std::lock_guard garde(verrou_);
            if (!enfant_vivant()) return false;
        }
        std::this_thread::sleep_for(PAS);
    }
    // A last look after the deadline catches a server that became ready during the final sleep. It
    // also serves an `attendre_s` of 0, for which the loop may not run at all.
    const bool pret = en_marche();
    if (!pret && !le_notre)
        log()->warn("ia locale : le port {} est tenu par un autre programme", sources_.port);
    return pret;
}

void IALocale::arreter() {
    // Raised before the lock is taken and even when there is no child, so a demarrer() waiting on
    // another program's server gives up too.
    ++arrets_;
    std::lock_guard garde(verrou_);
    if (!enfant_) return;
    if (!enfant_->poll()) {
        enfant_->terminer();
        // The child gets five seconds to end by itself before tuer(). The second wait has no
        // limit, so the handle is released only after the process has ended.
        if (!enfant_->attendre(5s)) {
            enfant_->tuer();
            enfant_->attendre();
        }
    }
    enfant_.reset();
}

}  // namespace qova::ai
