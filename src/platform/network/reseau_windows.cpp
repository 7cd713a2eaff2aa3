/*
 * Probes a loopback port with a non-blocking connect whose wait select bounds. Winsock is started
 * once, on the first probe, and if that fails each probe returns false. The ownership check has
 * nothing to read and answers true for any port.
 */
#include "platform/network/reseau.h"

#include <winsock2.h>

namespace qova::platform {

bool port_ouvert(int port, std::chrono::milliseconds delai) {
    static const bool pret = [] {
        WSADATA donnees;
        return WSAStartup(MAKEWORD(2, 2), &donnees) == 0;
    }();
    if (!pret) return false;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    u_long non_bloquant = 1;
    ::ioctlsocket(s, FIONBIO, &non_bloquant);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(static_cast<u_short>(port));
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ouvert = ::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    if (!ouvert && WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set ecriture, erreurs;
        FD_ZERO(&ecriture);
        FD_ZERO(&erreurs);
        FD_SET(s, &ecriture);
        FD_SET(s, &erreurs);
        const long ms = static_cast<long>(delai.count());
        // select takes seconds and microseconds: 1500 ms become 1 and 500000.
        timeval attente{ms / 1000, (ms % 1000) * 1000};
        // Winsock reports a refused connect in the exception set, so watching both sets ends the
        // wait early and writability alone means open.
        ouvert = ::select(0, nullptr, &ecriture, &erreurs, &attente) == 1 && FD_ISSET(s, &ecriture);
    }
    ::closesocket(s);
    return ouvert;
}

// Windows: no per-user view of listening sockets is read here.
bool ecoute_de_l_utilisateur(int) {
    return true;
}

}  // namespace qova::platform
