#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

namespace qova::platform {
class Plateforme;
}

namespace qova::ui {

// What the user chose in the assistant.
struct ResultatOnboarding {
    std::string langue;       // "fr", "en" or "es"
    bool voix = false;        // install offline dictation
    std::string ia = "none";  // a code of core::FOURNISSEURS
    std::string adresse;      // the server's address, for a provider whose address is asked
    bool autostart = false;   // start at login
};

// An installation the controller offers: it opens its dialog and calls the continuation on the
// user-interface thread with whether it succeeded, once the dialog ended or was declined.
using Installation = std::function<void(std::function<void(bool)> apres)>;

struct ContexteOnboarding {
    platform::Plateforme* plate = nullptr;
    std::filesystem::path config;  // "config.json"
    std::string commande_lancement;
    // Each absent one is skipped.
    Installation telecharger_voix;
    Installation installer_ia_locale;
    std::function<void(const ResultatOnboarding&)> fin;
};

// The first-run assistant: language, dictation, AI provider, start at login. It never blocks
// the memo; closing its window puts it off to the next start, unless the user asked not to be
// asked again, which finishes it with what was chosen so far. Finishing writes the
// configuration, sets the start-at-login entry and starts the chosen installations one after
// the other. User-interface thread only.
class Onboarding {
  public:
    static constexpr const char* ECRANS[] = {"langue", "voix", "ia", "demarrage", "fin"};

    Onboarding(tk::Interpreteur& racine, ContexteOnboarding contexte);
    ~Onboarding();
    Onboarding(const Onboarding&) = delete;
    Onboarding& operator=(const Onboarding&) = delete;

    void suivant();
    void precedent();
    // Runs the finish sequence, once.
    void terminer();
    // The window's close button: later, or finished when "don't ask again" is ticked.
    void fermer();

    bool termine() const { return termine_; }
    int index() const { return index_; }
    const ResultatOnboarding& resultat() const { return resultat_; }
    const tk::Widget& fenetre() const { return fenetre_; }
    const tk::Widget& corps() const { return corps_; }
    const tk::Widget& bouton_suivant() const { return suivant_; }
    const tk::Widget& bouton_precedent() const { return precedent_; }

  private:
    void _montrer();
    tk::Widget _titre(const std::string& texte);
    tk::Widget _info(const std::string& texte, const char* couleur);
    tk::Widget _radio(const std::string& texte, const std::string& variable,
                      const std::string& valeur, std::function<void()> choix);
    void _ecran_langue();
    void _ecran_voix();
    void _ecran_ia();
    // The chosen provider's own help, and the address field for a server the user gives.
    void _maj_ia();
    void _ecran_demarrage();
    void _choisir_langue(const std::string& code);
    void _installations();
    std::string _variable(const std::string& nom) const;
    std::string _commande(std::function<void()> action) const;

    tk::Interpreteur& tk_;
    ContexteOnboarding ctx_;
    ResultatOnboarding resultat_;
    int index_ = 0;
    bool termine_ = false;
    tk::Widget fenetre_, corps_, precedent_, suivant_, ne_plus_demander_, aide_ia_, adresse_;
    std::string police_titre_;
};

}  // namespace qova::ui
