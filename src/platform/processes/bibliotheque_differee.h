#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/processes/bibliotheque.h"

namespace qova::platform {

// A shared library opened when one of its functions is first needed instead of when the
// program starts: the network, TLS and archive libraries (with the dozens they load in turn)
// then cost a desktop session that never uses them neither start time nor memory.
// Windows links these libraries directly, so there the functions are the linked ones.
class BibliothequeDifferee {
  public:
    // `nom`: the library's run-time name ("libcurl.so.4"), as the build recorded it.
    explicit BibliothequeDifferee(std::string nom) : nom_(std::move(nom)) {}
    BibliothequeDifferee(const BibliothequeDifferee&) = delete;
    BibliothequeDifferee& operator=(const BibliothequeDifferee&) = delete;

    // The address of `fonction`, opening the library on first use (it stays loaded).
    // Throws std::runtime_error when the library or the function is missing. Thread-safe.
    void* symbole(const char* fonction);

  private:
    std::string nom_;
    std::once_flag ouverture_;
    std::optional<Bibliotheque> bibliotheque_;
};

}  // namespace qova::platform

// The function `f` of the library `bib`, with the type its header declares.
#ifdef _WIN32
#define QOVA_FONCTION_DIFFEREE(bib, f) (static_cast<void>(bib), &f)
#else
#define QOVA_FONCTION_DIFFEREE(bib, f) reinterpret_cast<decltype(&f)>((bib).symbole(#f))
#endif
