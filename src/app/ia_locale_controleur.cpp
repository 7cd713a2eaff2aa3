// The controller's side of the local AI: one handle for the whole run, the background start,
// the install dialog's hooks, activation and removal.
#include <algorithm>

#include "ai/fabrique.h"
#include "ai/ia_locale.h"
#include "app/application.h"
#include "app/log.h"
#include "core/fournisseurs_ia.h"
#include "platform/files/config.h"
#include "platform/system/journal.h"
#include "ui/pinlet_principal.h"
#include "ui/tk_ia_locale.h"

namespace qova::app {
namespace {

// Whether the section asks for the local server at `url`, alone or in the chain.
bool utilise_serveur_local(const core::Reglages::IA& ia, const std::string& url) {
    const auto codes = ia.codes();
    const std::string locale(core::IA_LOCALE);
    if (std::find(codes.begin(), codes.end(), locale) == codes.end()) return false;
    return ia.de(locale).base_url == url;
}

}  // namespace

ai::IALocale& Application::ia_locale() {
    if (!ia_locale_)
        ia_locale_ = std::make_shared<ai::IALocale>(plate_->data_dir(), sources_ia_locale_);
    return *ia_locale_;
}

void Application::_ia_locale_demarrer() {
    try {
        auto locale = ia_locale_
                          ? ia_locale_
                          : std::make_shared<ai::IALocale>(plate_->data_dir(), sources_ia_locale_);
        if (!utilise_serveur_local(reglages_.ai, locale->url()) || !locale->installee()) return;
        ia_locale_ = locale;
        if (locale->en_marche()) return;
        travaux_.lancer("ia-locale", [locale] {
            try {
                const bool pret = locale->demarrer();
                log()->info("ia locale : serveur {}", pret ? "prêt" : "non démarré");
            } catch (const std::exception&) {
                platform::journaliser_exception(*log(), spdlog::level::err, "ia locale");
            }
        });
    } catch (const std::exception&) {
        platform::journaliser_exception(*log(), spdlog::level::err, "ia locale");
    }
}

void Application::proposer_ia_locale(const ui::tk::Widget& parent,
                                     std::function<void(bool)> apres) {
    using L = ai::IALocale;
    ia_locale();
    const std::shared_ptr<L> locale = ia_locale_;
    ui::proposer_ia_locale(
        parent,
        {L::MODELE_NOM, L::TAILLE_TOTALE_GO, L::RAM_RECOMMANDEE_GO, L::DISQUE_GO, L::MODELE_LICENCE,
         L::MOTEUR_LICENCE, L::SOURCE, locale->delai_telechargement()},
        // Quitting cancels it too, so that its partial file is removed before the program ends.
        [locale, arret = arret_travaux_](const ui::ProgressionInstallation& progression,
                                         const std::function<bool()>& annuler) {
            locale->installer(progression, [&] { return annuler() || arret->load(); });
        },
        [this](std::function<void()> travail) {
            travaux_.lancer("installation-ia", std::move(travail));
        },
        std::move(apres));
}

void Application::_installer_ia_locale(std::function<void(bool)> apres) {
    proposer_ia_locale(fenetre_->fenetre(), [this, apres = std::move(apres)](bool installe) {
        if (installe)
            activer_ia_locale();
        else
            recharger();
        if (apres) apres(installe);
    });
}

// Only the keys that choose the local server change: the fallback chain and the other
// providers' settings stay, and a change written meanwhile by the settings window is kept.
void Application::activer_ia_locale() {
    const std::string url = ia_locale().url();
    platform::Config::modifier(_chemin_config(), [&](core::Changements& c) {
        c.fournisseur_principal(core::IA_LOCALE, ai::IALocale::MODELE_ID, url);
    });
    recharger();
}

void Application::supprimer_ia_locale() {
    ia_locale().supprimer();
}

}  // namespace qova::app
