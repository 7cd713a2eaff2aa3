#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/comprendre.h"
#include "app/poste.h"
#include "app/rafraichissement.h"
#include "app/suivi_fils.h"
#include "app/vue_memo.h"
#include "core/rappel.h"
#include "core/temps.h"

namespace qova::ai {
class FournisseurIA;
}

namespace qova::core {
class Storage;
class MoteurRappels;
}  // namespace qova::core

namespace qova::app {

// Typed and rewritten sentences: each understood and stored on a background thread of its own,
// so that the window never waits; the confirmation, or the start of an AI outage (told once),
// posted back to the user-interface thread with a refresh. User-interface thread.
class PipelineTexte {
  public:
    // `ia` is read at each sentence: its thread keeps the provider in place then, whatever a
    // reload puts in its place.
    PipelineTexte(const std::shared_ptr<ai::FournisseurIA>& ia,
                  std::shared_ptr<core::Storage> storage,
                  std::shared_ptr<core::MoteurRappels> moteur, std::shared_ptr<Posteur> poste,
                  VueMemo& vue, Rafraichissement& rafraichissement);

    // A typed sentence becomes a reminder or a note.
    void saisie(const std::string& texte);
    // Reminder `id` rewritten from the input box.
    void modifier(const std::string& id, const std::string& texte);
    // A new provider's outage is told anew.
    void oublier_panne() { panne_ = {}; }
    // Waits for the sentences still being understood, within `delai`; whether all ended.
    bool attendre(std::chrono::milliseconds delai) { return fils_.attendre(delai); }

  private:
    // What a sentence's thread owns, with the controller: the provider, store and engine it
    // started with, whatever a reload replaces or the end of the run frees. It reaches the
    // pipeline only through what it posts, which runs only while the loop does.
    struct Fil {
        std::shared_ptr<ai::FournisseurIA> ia;
        std::shared_ptr<Posteur> poste;
        std::shared_ptr<core::Storage> storage;
        std::shared_ptr<core::MoteurRappels> moteur;
        PipelineTexte* pipeline;
    };
    Fil fil();
    static void creer_depuis_texte(const std::string& texte, const Fil& fil);
    static void modifier_depuis_texte(const std::string& id, const std::string& texte,
                                      std::optional<core::Instant> echeance_gardee, const Fil& fil);
    static void refuser_modification(const Fil& fil, const std::string& id,
                                     const std::exception& refus);
    // The confirmation of a sentence stored, or the start of an AI outage instead, then a
    // refresh, on the user-interface thread.
    static void poster_resultat(const Fil& fil, const core::Rappel& r, AppelIA appel);
    // A sentence the store refused goes back into the input box, with the reason.
    static void rendre_phrase(const Fil& fil, const std::string& texte,
                              const std::exception& erreur);

    const std::shared_ptr<ai::FournisseurIA>& ia_;
    std::shared_ptr<core::Storage> storage_;
    std::shared_ptr<core::MoteurRappels> moteur_;
    std::shared_ptr<Posteur> poste_;
    VueMemo& vue_;
    Rafraichissement& rafraichissement_;
    // The provider's outage said once; user-interface thread.
    PanneIA panne_;
    SuiviFils fils_;
};

}  // namespace qova::app
