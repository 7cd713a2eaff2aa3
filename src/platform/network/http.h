#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/message.h"

namespace qova::platform {

struct RequeteHttp {
    std::string methode = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> entetes;
    std::string corps;
};

struct OptionsHttp {
    double timeout = 30.0;  // seconds for the whole exchange
    double connexion_timeout = 10.0;
    std::size_t taille_max = 1'000'000;
    // Keep the first `taille_max` bytes and stop reading instead of failing (the caller
    // only wants to know that the server answered).
    bool tronquer = false;
    // Certificate authorities to trust instead of the system's (empty: the system's).
    std::string fichier_ca;
};

struct ReponseHttp {
    long statut = 0;
    std::string corps;
};

// An exchange that did not reach an HTTP answer. `genre` is one short fixed word, safe to log:
// it never holds an address, a header or a key. A window shows the text of "http.err.<genre>".
class ErreurHttp : public core::ErreurUtilisateur {
  public:
    explicit ErreurHttp(std::string genre);
    const std::string& genre() const { return genre_; }

  private:
    std::string genre_;
};

// Sends one request and returns the status and the body, whatever the status: redirects are
// not followed (a 3xx comes back as it is, since a redirect would carry our key headers to
// another host). Loopback addresses never go through a proxy. Throws ErreurHttp for an
// unreachable address ("adresse", "connexion"), a time-out ("delai"), a TLS failure ("tls"),
// an answer over `taille_max` ("taille") and any other transport failure ("reseau").
// Blocking; safe from any thread.
ReponseHttp envoyer(const RequeteHttp& requete, const OptionsHttp& options = {});

// Exchanges that keep their connection: a client that speaks to the same server again reuses
// the connection of its previous exchange instead of opening one per request (a client that
// polls every few seconds). Each exchange behaves as `envoyer`. One exchange at a time;
// `interrompre` may be called from any thread. Once the program stops (platform/processes/fils.h),
// every exchange ends as an interrupted one does.
class ClientHttp {
  public:
    ClientHttp() = default;
    ~ClientHttp();
    ClientHttp(const ClientHttp&) = delete;
    ClientHttp& operator=(const ClientHttp&) = delete;

    ReponseHttp envoyer(const RequeteHttp& requete, const OptionsHttp& options = {});
    // Ends the exchange under way within about a second and refuses later ones: ErreurHttp
    // "interrompu".
    void interrompre() { interrompu_ = true; }

  private:
    // libcurl's handle, made at the first exchange: holding a client loads nothing.
    void* poignee_ = nullptr;
    std::atomic<bool> interrompu_ = false;
};

// `texte` percent-encoded as one path segment: every byte but the unreserved ones (letters,
// digits, "-", ".", "_", "~") becomes %XX, so a "/", "?" or "#" cannot change the path.
std::string segment_url(std::string_view texte);
// A large body received piece by piece instead of held (downloads of hundreds of megabytes).
struct OptionsFlux {
    double connexion_timeout = 60.0;
    // No byte for this long ends the transfer ("delai"); the whole transfer has no limit, since
    // a large file on a slow line takes many minutes.
    long blocage_s = 60;
    std::string fichier_ca;
    // Only HTTPS, and a redirect to another scheme, host or port is refused
    // (ErreurHttp "redirection") before any of its body is taken.
    bool meme_site = false;
};

// What a streamed GET is told: the final answer's status and announced length (0 when none)
// once before its first piece, each piece of the body, and, about once a second and before
// each piece, `veiller`. Any of them may throw to stop the transfer: that exception leaves
// `recevoir_flux` unchanged.
struct RecepteurFlux {
    std::function<void(long statut, std::uint64_t longueur)> debut;
    std::function<void(std::string_view morceau)> morceau;
    std::function<void()> veiller;
};

// A GET whose body goes to `recepteur`. Redirects are followed to HTTPS addresses only (a
// download site sends its files to a storage host). Throws ErreurHttp like `envoyer`.
void recevoir_flux(const RequeteHttp& requete, const OptionsFlux& options,
                   const RecepteurFlux& recepteur);

}  // namespace qova::platform
