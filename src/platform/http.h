#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qova::platform {

// Sets up the HTTP library for the whole process. Call once from main before any thread
// starts; later calls do nothing.
void initialiser_http();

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

// An exchange that did not reach an HTTP answer. `genre` is one short fixed word, safe to log
// and to show: it never holds an address, a header or a key.
class ErreurHttp : public std::runtime_error {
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

// Options of a streamed download.
struct OptionsFlux {
    double connexion_timeout = 30.0;
    // Seconds without a single byte before giving up; a long download has no overall limit.
    double silence_max = 30.0;
    std::uint64_t taille_max = 0;  // body bytes accepted (0: no limit); more is "taille"
    std::string fichier_ca;
};

// Receives each block of the body with the total the server announced (0 when unknown);
// returns false to stop the transfer.
using RecevoirBloc = std::function<bool(std::string_view bloc, std::uint64_t total)>;

// Sends a GET and hands the body of a 2xx answer to `recevoir` as it arrives; the body of
// any other status is not handed over. Redirects are followed to HTTPS addresses only.
// Returns the final status, also when `recevoir` stopped the transfer. Throws ErreurHttp as
// `envoyer` does. Blocking; safe from any thread.
long recevoir_flux(const RequeteHttp& requete, const OptionsFlux& options,
                   const RecevoirBloc& recevoir);

}  // namespace qova::platform
