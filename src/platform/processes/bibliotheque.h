#pragma once

#include <initializer_list>
#include <string>

namespace qova::platform {

// The one way the program loads a shared library at run time. It is usable only when every
// symbol the caller needs is there: a library that is missing, or of another make, reads as
// absent, and the caller decides what that means (a feature off, an error, a message).
class Bibliotheque {
  public:
    enum class Recherche {
        // By name as the system finds it, or at the path given.
        systeme,
        // First in the program's private library folder (the folder of the code that runs
        // this, where the program ships its own copy), then as the system finds it; on
        // Windows only there, since its search would reach the current folder and PATH.
        dossier_prive_d_abord,
    };

    // Tries each name (or path) in turn; `symboles` must all resolve.
    Bibliotheque(std::initializer_list<const char*> noms,
                 std::initializer_list<const char*> symboles,
                 Recherche recherche = Recherche::systeme);
    ~Bibliotheque();
    Bibliotheque(const Bibliotheque&) = delete;
    Bibliotheque& operator=(const Bibliotheque&) = delete;

    bool chargee() const { return poignee_ != nullptr; }
    // Why the library could not be loaded, in the system's words; empty once loaded.
    const std::string& erreur() const { return erreur_; }
    // Leaves the library loaded when this object goes: what it made may outlive it.
    void garder() { gardee_ = true; }

    // A symbol of the loaded library, or null.
    void* symbole(const char* nom) const;
    // The same, as the function type `F`.
    template <typename F>
    F fonction(const char* nom) const {
        return reinterpret_cast<F>(symbole(nom));
    }

  private:
    // Keeps the library only if every one of `symboles` resolves, and says which did not.
    void exiger(std::initializer_list<const char*> symboles) {
        for (const char* nom : symboles)
            if (poignee_ && !symbole(nom)) {
                erreur_ = std::string("symbole absent : ") + nom;
                fermer();
            }
        if (poignee_) erreur_.clear();
    }
    void fermer();

    void* poignee_ = nullptr;
    std::string erreur_;
    bool gardee_ = false;
};

}  // namespace qova::platform
