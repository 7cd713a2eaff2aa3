#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/message.h"

namespace qova::platform {

// A download stopped because the user asked for it; its message is "annulé".
class Interruption : public std::runtime_error {
  public:
    Interruption() : std::runtime_error("annulé") {}
};

// The file's digest differs from the expected one: "empreinte inattendue (<etape>)".
class EmpreinteInattendue : public core::ErreurUtilisateur {
  public:
    explicit EmpreinteInattendue(const std::string& etape)
        : core::ErreurUtilisateur("empreinte inattendue (" + etape + ")",
                                  core::Message{"telechargement.err.empreinte"}) {}
};

// Told after every block: the bytes read so far and the announced total (0 when none).
using Progression = std::function<void(std::uint64_t lu, std::uint64_t total)>;
// Polled before every block and while the line is quiet; true stops the download.
using Annuler = std::function<bool()>;

inline constexpr std::size_t TAILLE_BLOC = 1024 * 1024;

// How long a download of `taille` bytes may take in all: a fixed margin plus the time the
// whole file takes at DEBIT_MIN. Slower than that, a line is taken for a stalled or hostile
// one, whose drip of a few bytes a second would otherwise hold the download for ever.
inline constexpr std::uint64_t DEBIT_MIN = 32 * 1024;  // bytes a second
std::chrono::seconds duree_max_pour(std::uint64_t taille);

struct Telechargement {
    std::string url;
    // The expected SHA-256 digest, 64 lowercase hexadecimal digits. Empty when the publisher
    // lists none: the file then comes only over HTTPS with a checked certificate and never
    // from another site than the address's (a redirect there is refused), so what is kept is
    // at least what that site serves; the caller checks the content itself.
    std::string sha256;
    // Named in the digest failure: "empreinte inattendue (<etape>)".
    std::string etape;
    // A body larger than this, or than its announced length, is refused.
    std::uint64_t taille_max = 0;
    // The size the publisher lists, 0 when unknown. The body then stops there: an announced
    // length that differs is refused before anything is written, a longer body as soon as it
    // passes it.
    std::uint64_t taille_attendue = 0;
    // The whole transfer's limit; zero: duree_max_pour(the expected size, else the cap).
    std::chrono::seconds duree_max{0};
    Progression progression;
    Annuler annuler;
    // Certificate authorities to trust instead of the system's (tests).
    std::string fichier_ca;
    // How the program names itself to the site.
    std::string agent = "qova-memo";
};

// A downloaded file and the SHA-256 digest of what was received.
struct Recu {
    std::filesystem::path fichier;
    std::string sha256;
};

// Streams `t.url` in blocks of TAILLE_BLOC to a new temporary file "<prefixe>…" in `dossier`,
// hashing as it goes, so memory stays flat whatever the size. Returns the file, renamed with
// ".zip" or ".tar.gz" when the address ends so. On any failure the partial file is deleted
// and the failure goes on: Interruption, a transport, size, time or status failure
// ("téléchargement impossible (…)": "taille", "delai", "HTTP 404", "redirection" for another
// site without a digest, …), or "empreinte inattendue (<etape>)". std::invalid_argument for a
// malformed digest, or for none with an address that is not HTTPS, before any request.
Recu telecharger(const Telechargement& t, const std::filesystem::path& dossier,
                 const std::string& prefixe);

}  // namespace qova::platform
