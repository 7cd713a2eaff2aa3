/*
 * Gives the settings screens functions that reach the AI and dictation layers. A connection test
 * builds its provider chain on the calling thread, runs on a thread of the given tracker and hands
 * its result to a callback. The dictation functions answer directly on the caller's thread,
 * building the engine anew from the section they receive.
 */
#include "app/services_parametres.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ai/fabrique.h"
#include "i18n/traduction.h"
#include "speech/enregistreur.h"
#include "speech/fabrique.h"
#include "speech/modele.h"
#include "speech/vosk.h"

namespace qova::app {
namespace {

// The readable name of an error's class, shown when a connection test raised one.
std::string nom_type(const std::exception& erreur) {
    int statut = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter. When demangling
    // fails, the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> nom(
        abi::__cxa_demangle(typeid(erreur).name(), nullptr, nullptr, &statut), std::free);
    return statut == 0 && nom ? nom.get() : typeid(erreur).name();
}

// The chain is built here, on the user-interface thread, where its keys are read; only the
// test itself goes to a thread of its own.
void tester(SuiviFils& travaux, const core::Reglages::IA& section, const ui::LireSecret& lire,
            std::function<void(ui::ResultatConnexion)> rendu) {
    std::shared_ptr<ai::FournisseurIA> chaine = ai::creer_fournisseur(section, lire);
    travaux.lancer("test-ia", [chaine, rendu = std::move(rendu)] {
        ui::ResultatConnexion r;
        try {
            const auto t = chaine->tester_connexion();
            r.ok = t.ok;
            r.message = t.affichage([](const core::Message& m) { return i18n::t(m); });
        } catch (const std::exception& erreur) {
            r.erreur = nom_type(erreur);
        }
        // Runs on the test's thread, after a success or a caught error alike, so the callback must
        // itself move any user-interface work to the right thread.
        rendu(std::move(r));
    });
}

}  // namespace

ui::ServicesIA services_ia(SuiviFils& travaux) {
    // Holds travaux by reference: the tracker must outlive the returned services.
    return {[&travaux](const core::Reglages::IA& section, const ui::LireSecret& lire,
                       std::function<void(ui::ResultatConnexion)> rendu) {
        tester(travaux, section, lire, std::move(rendu));
    }};
}

ui::ServicesDictee::Moteur etat_dictee(const speech::FournisseurDictee& moteur,
                                       const std::filesystem::path& data_dir) {
    ui::ServicesDictee::Moteur etat{moteur.nom(), moteur.disponible()};
    const auto* vosk = dynamic_cast<const speech::DicteeVosk*>(&moteur);
    // The fingerprint concerns the default model alone; a Vosk model kept elsewhere leaves it
    // unset.
    if (vosk && vosk->modele == speech::chemin_modele(data_dir))
        etat.empreinte = speech::empreinte_modele(data_dir);
    if (etat.disponible) return etat;
    // The library is checked before the model, so when both are absent the library is the one
    // reported.
    if (vosk && !speech::bibliotheque_vosk()) {
        etat.manque = i18n::t("dictee.err.vosk");
    } else if (vosk) {
        etat.manque = i18n::t("dictee.err.modele", {{"chemin", vosk->modele.string()}});
        // A download is offered only when the engine expects its model at the default path.
        etat.modele_a_telecharger = vosk->modele == speech::chemin_modele(data_dir);
    } else if (moteur.nom() == "commande") {
        // The placeholder is replaced by itself, so that the user reads {wav} literally in the
        // message.
        etat.manque = i18n::t("dictee.manque_commande", {{"wav", "{wav}"}});
    } else {
        etat.manque = i18n::t("dictee.manque_whisper");
    }
    return etat;
}

ui::ServicesDictee services_dictee(const std::filesystem::path& data_dir) {
    ui::ServicesDictee services;
    services.micros = [] {
        std::vector<ui::ServicesDictee::Micro> micros;
        for (const auto& m : speech::lister_micros()) micros.push_back({m.index, m.nom});
        return micros;
    };
    // data_dir is captured by copy, since these functions outlive the call that received the
    // reference. The engine made here is temporary and lasts until its state has been read.
    services.moteur = [data_dir](const core::Reglages::Dictee& section) {
        return etat_dictee(*speech::creer_dictee(section, data_dir), data_dir);
    };
    services.capture = [] { return speech::Enregistreur().disponible(); };
    return services;
}

}  // namespace qova::app
