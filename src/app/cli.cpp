#include "app/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/commandes_cli.h"
#include "app/ligne_commande.h"
#include "platform/system/base.h"

namespace qova::app {
namespace {

// A program started without a console has no standard streams: give them the null device
// so that help, usage and messages can always be written.
void proteger_flux() {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        int nul = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nul >= 0 && nul != fd) {
            ::dup2(nul, fd);
            ::close(nul);
        }
    }
}

// What was printed must have reached its destination (a full disk, a closed pipe): a
// command whose output was lost has failed.
int sortie_verifiee(int status) {
    std::cout.flush();
    const bool perdue = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!perdue) return status;
    std::cerr << "sortie standard impossible à écrire : " << std::strerror(errno) << '\n';
    return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
    proteger_flux();
    std::string out, err;
    const auto verdict = analyser_arguments({argv + 1, argv + argc}, out, err);
    std::cout << out << std::flush;
    std::cerr << err << std::flush;
    if (!verdict.demande) return verdict.status;
    int status = 1;
    try {
        auto plate = platform::plateforme();
        plate->preparer();
        status = executer_commande(*verdict.demande, std::move(plate), std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    return sortie_verifiee(status);
}

}  // namespace qova::app
