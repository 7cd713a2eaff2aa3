/*
 * Probes a loopback port with a non-blocking connect, and checks who owns the sockets listening on
 * a port. The ownership check scans the IPv4 table, then the IPv6 one; both scans share one found
 * flag, so a listener in either table is enough, while another user's in either ends the check
 * with false. A table that can't be opened counts as holding no listener.
 */
#include "platform/network/reseau.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace qova::platform {
namespace {

constexpr const char* ECOUTE = "0A";  // TCP_LISTEN in /proc/net/tcp

// Reads the listening sockets of `port` in one /proc table; false when one is another user's.
bool tous_a_nous(const char* table, int port, bool& trouve) {
    std::ifstream entree(table);
    std::string ligne;
    std::getline(entree, ligne);  // headings
    while (std::getline(entree, ligne)) {
        std::istringstream champs(ligne);
        std::string rang, locale, distante, etat, files, minuterie, reprises;
        unsigned long uid = 0;
        if (!(champs >> rang >> locale >> distante >> etat >> files >> minuterie >> reprises >>
              uid))
            continue;
        const auto deux_points = locale.rfind(':');
        if (etat != ECOUTE || deux_points == std::string::npos) continue;
        // The port follows the last colon in hexadecimal: 0100007F:1F90 gives 0x1F90, which is
        // 8080.
        if (std::stoi(locale.substr(deux_points + 1), nullptr, 16) != port) continue;
        trouve = true;
        if (uid != ::geteuid()) return false;
    }
    return true;
}

}  // namespace

bool port_ouvert(int port, std::chrono::milliseconds delai) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(static_cast<uint16_t>(port));
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ouvert = ::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    if (!ouvert && errno == EINPROGRESS) {
        pollfd attente{s, POLLOUT, 0};
        int erreur = 0;
        socklen_t taille = sizeof erreur;
        // A refused connection wakes poll too, so SO_ERROR tells it from an established one; on a
        // timeout poll returns 0 and the port counts as closed.
        ouvert = ::poll(&attente, 1, static_cast<int>(delai.count())) == 1 &&
                 ::getsockopt(s, SOL_SOCKET, SO_ERROR, &erreur, &taille) == 0 && erreur == 0;
    }
    ::close(s);
    return ouvert;
}

bool ecoute_de_l_utilisateur(int port) {
    bool trouve = false;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"})
        if (!tous_a_nous(table, port, trouve)) return false;
    return trouve;
}

}  // namespace qova::platform
