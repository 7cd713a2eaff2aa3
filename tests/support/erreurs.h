#pragma once

#include <exception>
#include <functional>
#include <string>

namespace qova::test {

// The message of the `Erreur` that `f` throws, or "(aucune erreur)" when it throws none; any
// other exception goes on to fail the test.
template <class Erreur = std::exception>
std::string message_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erreur& e) {
        return e.what();
    }
    return "(aucune erreur)";
}

}  // namespace qova::test
