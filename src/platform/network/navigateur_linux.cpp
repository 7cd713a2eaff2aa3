#include "platform/network/navigateur.h"

#include <chrono>
#include <exception>
#include <vector>

#include "platform/processes/processus.h"

namespace qova::platform {

bool ouvrir_adresse(const std::string& url) {
    try {
        // The address is one argument of a child started without a shell.
        const std::vector<std::string> argv{"xdg-open", url};
        Processus::Options options;
        options.sortie = Processus::Sortie::ignoree;
        options.erreurs = Processus::Sortie::ignoree;
        options.sans_fenetre = true;
        Processus enfant(argv, options);
        // xdg-open hands the address over and ends; a browser it starts lives on.
        auto status = enfant.attendre(std::chrono::seconds(10));
        if (!status) {
            enfant.detacher();
            return true;
        }
        return *status == 0;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace qova::platform
