// Dictation: the microphone button starts recording, a second click or the maximum length
// finishes it on a background thread, and the text lands in the input box.
#include "app/application.h"
#include "app/log.h"
#include "app/services_parametres.h"
#include "i18n/erreurs.h"
#include "i18n/traduction.h"
#include "platform/system/journal.h"
#include "speech/audio.h"
#include "speech/erreurs.h"
#include "speech/fabrique.h"
#include "speech/modele.h"
#include "speech/session.h"
#include "ui/module_vocal.h"
#include "ui/pinlet_principal.h"
#include "ui/tk/poste.h"

namespace qova::app {
namespace {

constexpr int DUREE_ERREUR_MS = 6000;
constexpr int DUREE_NON_INSTALLEE_MS = 5000;
constexpr int DUREE_RIEN_MS = 4000;
// How often a recording is looked at, to end the dictation once the recorder has stopped.
constexpr int SURVEILLANCE_MS = 200;
// The automatic end comes a little after the recorder's own, so that it has written its file.
constexpr auto MARGE_FIN = std::chrono::milliseconds(500);

// The download as the dialog runs it: the outcome, never an exception.
ui::IssueModele installer_modele(const std::filesystem::path& data_dir,
                                 const std::function<void(std::uint64_t, std::uint64_t)>& progres,
                                 const std::function<bool()>& annuler) {
    using Genre = ui::IssueModele::Genre;
    try {
        speech::telecharger_modele(data_dir, progres, speech::MODELE_URL, speech::MODELE_SHA256,
                                   annuler);
        return {Genre::installe, {}};
    } catch (const speech::TelechargementAnnule&) {
        return {Genre::annule, {}};
    } catch (const std::exception& e) {
        return {Genre::echec, i18n::texte_erreur(e)};
    }
}

}  // namespace

void Application::_construire_dictee() {
    const auto& section = reglages_.dictee;
    const long long duree_max = section.duree_max;
    auto moteur = speech::creer_dictee(section, plate_->data_dir());
    auto enregistreur = std::make_shared<speech::Enregistreur>(section.peripherique);
    if (!dictee_) {
        dictee_ = std::make_unique<speech::SessionDictee>(enregistreur, moteur, duree_max);
        return;
    }
    // A dictation being finished keeps the engine and the recording it took.
    dictee_->moteur = std::move(moteur);
    dictee_->enregistreur = std::move(enregistreur);
    dictee_->duree_max = duree_max;
}

void Application::_micro() {
    if (dictee_->en_cours) {
        fenetre_->ecoute(true, i18n::t("micro.transcription"));
        auto fin = std::make_shared<speech::SessionDictee::Fin>(dictee_->cloturer());
        travaux_.lancer("dictee", [fin, poste = root_->poste(), app = this] {
            _finir_dictee(std::move(*fin), poste, app);
        });
        return;
    }
    // The recorder would compete with a download for the same model; wait for it.
    if (speech::modele_en_telechargement()) {
        fenetre_->confirmer(i18n::t("modele.err.en_cours"), DUREE_NON_INSTALLEE_MS);
        return;
    }
    if (!dictee_->moteur->disponible()) {
        _installer_dictee([this](bool installe) {
            if (installe) _micro();
        });
        return;
    }
    try {
        dictee_->demarrer();
    } catch (const speech::DicteeIndisponible& e) {
        const std::string message = i18n::t(e.message());
        fenetre_->confirmer("🎤 " + message, DUREE_ERREUR_MS);
        log()->info("dictée : {}", message);
        return;
    }
    fenetre_->ecoute(true);
    // Numbered, so that the automatic end of an earlier dictation never cuts this one.
    _surveiller_dictee(++dictee_n_,
                       std::chrono::steady_clock::now() +
                           std::chrono::seconds(speech::duree_valide(dictee_->duree_max)) +
                           MARGE_FIN);
}

// A dictation ends at the second click, at its maximum length, or as soon as the recorder
// stops by itself (a device unplugged or refused, a file-fed device at its end): nobody then
// waits for the maximum in front of a dead microphone.
void Application::_surveiller_dictee(int numero, std::chrono::steady_clock::time_point fin) {
    root_->apres(SURVEILLANCE_MS, [this, numero, fin] {
        if (!dictee_->en_cours || dictee_n_ != numero) return;
        if (dictee_->enregistreur->termine() || std::chrono::steady_clock::now() >= fin)
            return _micro();
        _surveiller_dictee(numero, fin);
    });
}

void Application::_finir_dictee(speech::SessionDictee::Fin fin,
                                const std::shared_ptr<ui::tk::Poste>& poste, Application* app) {
    const auto afficher = [&](std::string message, int duree_ms) {
        poste->poster([app, message = std::move(message), duree_ms] {
            app->fenetre_->ecoute(false);
            app->fenetre_->confirmer(message, duree_ms);
        });
    };
    std::string texte;
    try {
        texte = speech::SessionDictee::terminer(std::move(fin));
    } catch (const speech::DicteeIndisponible& e) {
        afficher("🎤 " + i18n::t(e.message()), DUREE_ERREUR_MS);
        return;
    } catch (const std::exception&) {
        platform::journaliser_exception(*log(), spdlog::level::err, "dictée");
        afficher(i18n::t("micro.echec"), DUREE_ERREUR_MS);
        return;
    }
    log()->info("dictée : {} caractère(s)", texte.size());
    poste->poster([app, texte] {
        app->fenetre_->ecoute(false);
        if (!texte.empty())
            app->fenetre_->inserer_texte(texte);
        else
            app->fenetre_->confirmer(i18n::t("micro.rien"), DUREE_RIEN_MS);
    });
}

void Application::_installer_dictee(std::function<void(bool)> apres) {
    const auto etat = etat_dictee(*dictee_->moteur, plate_->data_dir());
    if (etat.disponible) {
        apres(true);
        return;
    }
    // The model is offered only to an engine that could then run: otherwise the user is told
    // what is missing.
    if (!etat.modele_a_telecharger) {
        fenetre_->confirmer("🎤 " + etat.manque, DUREE_ERREUR_MS);
        apres(false);
        return;
    }
    _telecharger_voix(ui::tk::Widget(*root_, "."), [this, apres = std::move(apres)](bool installe) {
        if (!installe) fenetre_->confirmer(i18n::t("micro.non_installee"), DUREE_NON_INSTALLEE_MS);
        apres(installe);
    });
}

void Application::_telecharger_voix(const ui::tk::Widget& parent, std::function<void(bool)> apres) {
    ui::proposer_module_vocal(
        parent, *speech::MODELE_SHA256 != '\0',
        [data_dir = plate_->data_dir()](const auto& progres, const auto& annuler) {
            return installer_modele(data_dir, progres, annuler);
        },
        [this](std::string nom, std::function<void()> travail) {
            travaux_.lancer(std::move(nom), std::move(travail));
        },
        [this, apres = std::move(apres)](bool installe) {
            if (installe) recharger();
            apres(installe);
        });
}

}  // namespace qova::app
