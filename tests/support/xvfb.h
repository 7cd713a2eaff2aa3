#pragma once

// The one way the tests and the benchmarks start a private X server (the scripts do the same in
// scripts/xvfb.sh): Xvfb picks a free display and writes its number on a descriptor once it
// accepts clients, so runs side by side never take each other's display.
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qova::xvfb {

enum class Reinitialisation {
    // The server resets whenever its last client leaves (Xvfb's default).
    oui,
    // It lives through its clients, as a desktop's does: a start measured after another does
    // not pay for a reset.
    non,
};

// Xvfb's command line for a `taille` ("1920x1080") screen, its display number written on `fd`.
inline std::vector<std::string> arguments(const std::string& taille, int fd,
                                          Reinitialisation r = Reinitialisation::oui) {
    std::vector<std::string> argv{"Xvfb", "-displayfd",   std::to_string(fd), "-screen",
                                  "0",    taille + "x24", "-nolisten",        "tcp"};
    if (r == Reinitialisation::non) argv.push_back("-noreset");
    return argv;
}

// The display (":N") the server wrote on `fd`, which is then closed. Throws when the server
// ended without writing one.
inline std::string lire_affichage(int fd) {
    std::string numero;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') numero += c;
    ::close(fd);
    if (numero.empty()) throw std::runtime_error("Xvfb did not start");
    return ":" + numero;
}

}  // namespace qova::xvfb
