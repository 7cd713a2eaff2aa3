#include "core/decalage_local.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace qova::core {
namespace {

using namespace std::chrono;

std::optional<seconds> decalage_de_la_libc(sys_seconds moment) {
    const auto secondes = static_cast<std::time_t>(moment.time_since_epoch().count());
    std::tm local{};
    if (localtime_r(&secondes, &local) == nullptr) return std::nullopt;
    return seconds{local.tm_gmtoff};
}

// What the C library said last, kept because asking costs more than the rest of an analysis.
// tzset() compares TZ and re-reads the system's zone file when TZ is unset; it runs when TZ
// changed since the last call, and at least once a second otherwise. The offset of the last
// whole hour asked for is kept while the zone read stays the same, and only when that hour
// holds no change of offset (the same at its first and its last second: no zone changes its
// offset twice within an hour).
class Fuseau {
  public:
    seconds decalage(Instant moment) {
        const std::lock_guard garde(verrou_);
        relire();
        const auto seconde = floor<seconds>(moment);
        const auto heure = floor<hours>(seconde);
        if (heure_ == heure) return decalage_heure_;
        const auto ici = decalage_de_la_libc(seconde);
        if (!ici) return seconds{0};
        if (decalage_de_la_libc(heure) == ici &&
            decalage_de_la_libc(heure + hours{1} - seconds{1}) == ici) {
            heure_ = heure;
            decalage_heure_ = *ici;
        }
        return *ici;
    }

  private:
    void relire() {
        const char* tz = std::getenv("TZ");
        const auto instant = steady_clock::now();
        const bool meme_tz = tz == nullptr ? !tz_lu_.has_value() : tz_lu_ && *tz_lu_ == tz;
        if (lu_a_ && meme_tz && instant - *lu_a_ < seconds{1}) return;
        tzset();
        tz_lu_ = tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
        lu_a_ = instant;
        heure_.reset();
    }

    std::mutex verrou_;
    std::optional<std::string> tz_lu_;
    std::optional<steady_clock::time_point> lu_a_;
    std::optional<sys_seconds> heure_;
    seconds decalage_heure_{0};
};

}  // namespace

seconds decalage_local(Instant moment) {
    static Fuseau fuseau;
    return fuseau.decalage(moment);
}

}  // namespace qova::core
