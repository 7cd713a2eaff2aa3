/*
 * Records speech by running the external arecord program, and lists the cards it reports.
 * enregistrer_arecord creates a temporary WAV file and hands it, with the running process, to a
 * PriseArecord. From then on that object owns both: arreter passes the file to the caller, while
 * fermer, also run by the destructor, discards whatever is left.
 */
#include "speech/arecord.h"

#include <cstdlib>
#include <sstream>
#include <string_view>
#include <system_error>

#include "core/caracteres.h"
#include "core/texte.h"
#include "platform/files/fichiers.h"
#include "platform/processes/processus.h"
#include "speech/erreurs.h"

namespace fs = std::filesystem;

namespace qova::speech {
namespace {

// Bounds both the wait for a recorder asked to stop and the wait for the card listing.
constexpr auto ATTENTE_ARRET = std::chrono::seconds(5);
// Below this a recording holds no usable sound (a WAV header is 44 bytes).
constexpr std::uintmax_t TAILLE_MIN = 1000;
// Bytes of the recorder's error output kept: only its last line is ever shown.
constexpr std::size_t ERREURS_MAX = 64 * 1024;

// The last non-empty line of the recorder's error output, cut to 80 characters; "0" if none.
std::string derniere_ligne(const std::string& erreurs) {
    std::string derniere;
    std::istringstream lignes(erreurs);
    for (std::string ligne; std::getline(lignes, ligne);)
        if (std::string propre = core::sans_blancs(ligne); !propre.empty()) derniere = propre;
    return derniere.empty() ? "0" : core::premiers_caracteres(derniere, 80);
}

class PriseArecord : public Enregistrement {
  public:
    PriseArecord(std::unique_ptr<platform::Processus> processus, fs::path fichier)
        : processus_(std::move(processus)), fichier_(std::move(fichier)) {}
    ~PriseArecord() override { fermer(); }

    fs::path arreter() override {
        // A successful stop empties both fields, so a second call ends here, as does a call after
        // fermer.
        if (!processus_ || fichier_.empty()) throw DicteeIndisponible("dictee.err.aucun");
        // A termination request, not a kill, lets the recorder fix its WAV header.
        processus_->terminer();
        std::string erreurs;
        if (processus_->attendre(ATTENTE_ARRET)) {
            erreurs = processus_->erreurs();
        } else {
            // The recorder ignored the request for 5 seconds. Its error output is not read in this
            // case, but the file is still kept if it is large enough.
            processus_->tuer();
            processus_->attendre();
        }
        processus_.reset();
        std::error_code e;
        const auto taille = fs::file_size(fichier_, e);
        // At 16 kHz, mono, 16 bits, 1000 bytes leave 956 after the header: 478 samples, or about
        // 30 ms.
        if (e || taille < TAILLE_MIN) {
            platform::supprimer(fichier_);
            fichier_.clear();
            throw DicteeIndisponible("dictee.err.micro", {{"raison", derniere_ligne(erreurs)}});
        }
        // Emptying the field gives the file to the caller; otherwise the destructor would delete
        // it.
        return std::exchange(fichier_, {});
    }

    // Runs from the destructor, so no exception may leave it. The process is killed and waited for
    // before the file is deleted, so that nothing is still writing to it. Calling it again finds
    // both fields empty and does nothing.
    void fermer() noexcept override {
        try {
            if (processus_) {
                processus_->tuer();
                processus_->attendre();
                processus_.reset();
            }
            if (!fichier_.empty()) platform::supprimer(std::exchange(fichier_, {}));
        } catch (...) {
        }
    }

    // False once arreter or fermer has released the process, even though the recording is over.
    bool termine() override { return processus_ && processus_->poll().has_value(); }

  private:
    std::unique_ptr<platform::Processus> processus_;
    fs::path fichier_;
};

}  // namespace

bool arecord_present() {
    const char* chemin = std::getenv("PATH");
    if (!chemin) return false;
    std::istringstream dossiers(chemin);
    for (std::string dossier; std::getline(dossiers, dossier, ':');) {
        // An empty PATH entry traditionally means the current folder; it is not searched here.
        if (dossier.empty()) continue;
        std::error_code e;
        const fs::path programme = fs::path(dossier) / "arecord";
        if (fs::is_regular_file(programme, e) &&
            (fs::status(programme, e).permissions() & fs::perms::others_exec) != fs::perms::none)
            return true;
    }
    return false;
}

// The sound goes straight to the file, so only the error output is captured, for arreter to quote.
std::unique_ptr<Enregistrement> enregistrer_arecord(int duree_max) {
    const fs::path fichier = platform::fichier_temporaire("voro-dictee-", ".wav");
    try {
        auto processus = std::make_unique<platform::Processus>(
            std::vector<std::string>{"arecord", "-q", "-f", "S16_LE", "-r", "16000", "-c", "1",
                                     "-d", std::to_string(duree_max), fichier.string()},
            platform::Processus::Options{.erreurs = platform::Processus::Sortie::capturee,
                                         .taille_max = ERREURS_MAX});
        return std::make_unique<PriseArecord>(std::move(processus), fichier);
    } catch (const std::exception& e) {
        // No PriseArecord owns the file yet, so it has to be deleted here.
        platform::supprimer(fichier);
        throw DicteeIndisponible("dictee.err.lancement", {{"raison", e.what()}});
    }
}

std::optional<std::vector<Micro>> lister_arecord() {
    try {
        platform::Processus processus({"arecord", "-l"},
                                      {.sortie = platform::Processus::Sortie::capturee,
                                       .erreurs = platform::Processus::Sortie::ignoree,
                                       .taille_max = ERREURS_MAX});
        // The exit status is not looked at: a listing without card lines gives an empty list,
        // while a time-out or a failed start gives no list.
        if (!processus.attendre(ATTENTE_ARRET)) return std::nullopt;
        std::vector<Micro> micros;
        std::istringstream lignes(processus.sortie());
        for (std::string ligne; std::getline(lignes, ligne);)
            if (ligne.starts_with("card"))
                micros.push_back({std::nullopt, core::sans_blancs(ligne)});
        return micros;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace qova::speech
