#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/parametres.h"

namespace qova::ui {

// The Dictation tab: engine, external command, microphone, longest dictation, a readiness
// check and the speech-model download. Saves its keys of the `dictee` section, then the
// controller reloads.
// Everything runs on the user-interface thread, the device listing and the check included.
class OngletDictee {
  public:
    // Builds the tab in `cadre`; `prefixe` names its Tcl variables, `fenetre` owns its
    // commands and is the download dialog's parent; `vivant` clears when the window goes.
    OngletDictee(tk::Interpreteur& tk, const tk::Widget& cadre, const tk::Widget& fenetre,
                 const ContexteParametres& ctx, std::string prefixe, std::weak_ptr<bool> vivant);

    // Readiness of the chosen engine and of audio capture, on the status line.
    void verifier();
    // The index of the listed device the list box shows; none for the default entry.
    std::optional<int> peripherique_choisi() const;
    // Stores the section, reloads, checks. A duration that is no whole number throws and
    // stores nothing.
    void sauver();
    // The speech-model download over the settings window; reloads when installed, then checks.
    void telecharger();

    // The widgets the tests drive and read.
    struct Champs {
        std::map<std::string, tk::Widget> moteurs;  // radio button by engine code
        tk::Widget commande, micro, micros, duree, statut, verifier, telecharger, enregistrer;
    };
    const Champs& champs() const { return champs_; }

  private:
    void _construire(const tk::Widget& cadre, const core::Reglages::Dictee& section);
    // The device list, showing `voulu` when it is listed.
    void _rangee_micro(const tk::Widget& cadre, std::optional<int> voulu);
    std::string _variable(const char* nom) const { return prefixe_ + nom; }
    std::string _lire(const char* nom) const;
    std::string _commande(std::function<void()> action) const;
    std::string _entree(const ServicesDictee::Micro& micro) const;

    tk::Interpreteur& tk_;
    tk::Widget fenetre_;
    ContexteParametres ctx_;
    std::string prefixe_;
    std::weak_ptr<bool> vivant_;
    std::vector<ServicesDictee::Micro> micros_;
    Champs champs_;
};

}  // namespace qova::ui
