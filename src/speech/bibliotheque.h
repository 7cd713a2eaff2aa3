#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace qova::speech {

// A shared library loaded at run time, usable only when every symbol the caller needs is
// there: an optional engine that is missing, or of another make, reads as absent.
class Bibliotheque {
  public:
    // Tries each name in turn, first in the program's private library folder (the folder of
    // the code that runs this, where the program ships its own copy), then as the system
    // finds it (not on Windows, whose search would reach the current folder); `symboles`
    // must all resolve.
    Bibliotheque(std::initializer_list<const char*> noms,
                 std::initializer_list<const char*> symboles);
    ~Bibliotheque();
    Bibliotheque(const Bibliotheque&) = delete;
    Bibliotheque& operator=(const Bibliotheque&) = delete;

    bool chargee() const { return poignee_ != nullptr; }
    // A symbol of a loaded library, as the function type `F`.
    template <typename F>
    F fonction(const char* nom) const {
        return reinterpret_cast<F>(symbole(nom));
    }

  private:
    void* symbole(const char* nom) const;
    void* poignee_ = nullptr;
};

}  // namespace qova::speech
