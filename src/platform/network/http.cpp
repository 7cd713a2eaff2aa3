/*
 * Makes blocking HTTP exchanges through a libcurl that is loaded at the first call of `curl()`,
 * the table every libcurl call here goes through. `ClientHttp::envoyer` collects a capped body and
 * keeps its handle for the next exchange; the free `envoyer` does the same with a client that
 * lasts for one request. `recevoir_flux` uses a handle of its own and feeds a `Flux`, whose
 * callbacks store exceptions to be thrown again after the transfer. Progress callbacks let a
 * client's flag, the program's stop or the receiver end a transfer even when no data arrives.
 */
#include "platform/network/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include "core/branding.h"
#include "platform/processes/bibliotheque_differee.h"
#include "platform/processes/fils.h"

namespace qova::platform {
namespace {

// The few libcurl functions used here, from a library opened on first use: a session that
// never speaks HTTP does not load libcurl and the TLS libraries behind it.
struct Curl {
    // Each pointer has the exact type of the libcurl function. Calls through the table skip the
    // type-checking macros of curl's header, so variadic arguments must already have the type the
    // option expects: 1L and not 1 for a long, `curl_off_t` for the _LARGE options.
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_escape) easy_escape;
    decltype(&curl_free) free;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_url_cleanup) url_cleanup;
};

const Curl& curl() {
    static const Curl table = [] {
        // Static like the table, so that the library object lasts as long as the pointers taken
        // from it.
        static BibliothequeDifferee bib(QOVA_SONAME_CURL);
        const Curl t{
            .easy_init = QOVA_FONCTION_DIFFEREE(bib, curl_easy_init),
            .easy_setopt = QOVA_FONCTION_DIFFEREE(bib, curl_easy_setopt),
            .easy_perform = QOVA_FONCTION_DIFFEREE(bib, curl_easy_perform),
            .easy_getinfo = QOVA_FONCTION_DIFFEREE(bib, curl_easy_getinfo),
            .easy_cleanup = QOVA_FONCTION_DIFFEREE(bib, curl_easy_cleanup),
            .easy_reset = QOVA_FONCTION_DIFFEREE(bib, curl_easy_reset),
            .easy_escape = QOVA_FONCTION_DIFFEREE(bib, curl_easy_escape),
            .free = QOVA_FONCTION_DIFFEREE(bib, curl_free),
            .slist_append = QOVA_FONCTION_DIFFEREE(bib, curl_slist_append),
            .slist_free_all = QOVA_FONCTION_DIFFEREE(bib, curl_slist_free_all),
            .url = QOVA_FONCTION_DIFFEREE(bib, curl_url),
            .url_set = QOVA_FONCTION_DIFFEREE(bib, curl_url_set),
            .url_get = QOVA_FONCTION_DIFFEREE(bib, curl_url_get),
            .url_cleanup = QOVA_FONCTION_DIFFEREE(bib, curl_url_cleanup),
        };
        // Thread-safe in the libcurl we build on (7.84 and later); once, before any handle.
        QOVA_FONCTION_DIFFEREE(bib, curl_global_init)(CURL_GLOBAL_DEFAULT);
        // The global set-up has run by now, and no handle can exist earlier, because handles are
        // made with `easy_init` from this table.
        return t;
    }();
    return table;
}

// Loopback hosts: what the user typed to a local server must never reach a proxy.
constexpr const char* BOUCLE_LOCALE = "localhost,127.0.0.0/8,::1";

// What `recevoir` fills during one exchange. `depasse` is the only sign that tells a stop at the
// cap from another write error.
struct Reception {
    std::string corps;
    std::size_t taille_max = 0;
    bool depasse = false;
};

std::size_t recevoir(char* donnees, std::size_t taille, std::size_t nombre, void* cible) {
    auto& r = *static_cast<Reception*>(cible);
    const std::size_t n = taille * nombre;
    // `corps` never exceeds the cap, so the subtraction cannot wrap. With a cap of 100 and 100
    // bytes held, the room is 0 and one more byte stops the transfer.
    const std::size_t place = r.taille_max - r.corps.size();
    if (n > place) {
        r.corps.append(donnees, place);
        r.depasse = true;
        return 0;  // stops the transfer: nothing beyond the cap is held
    }
    r.corps.append(donnees, n);
    return n;
}

// The user's own exclusions still apply, plus the loopback addresses.
std::string sans_proxy() {
    // An empty variable counts as unset, so an empty `no_proxy` still lets `NO_PROXY` speak.
    // CURLOPT_NOPROXY replaces what libcurl would read from the environment, hence the joined
    // list.
    for (const char* nom : {"no_proxy", "NO_PROXY"}) {
        const char* valeur = std::getenv(nom);
        if (valeur != nullptr && *valeur != '\0') return std::string(valeur) + "," + BOUCLE_LOCALE;
    }
    return BOUCLE_LOCALE;
}

// The word also forms the message key "http.err.<genre>", so a new word here needs a text of its
// own. Codes without a case, too many redirects among them, end as "reseau".
std::string genre_de(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "delai";
        case CURLE_ABORTED_BY_CALLBACK:
            return "interrompu";
        case CURLE_COULDNT_CONNECT:
            return "connexion";
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "adresse";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            return "tls";
        default:
            return "reseau";
    }
}

const std::string& user_agent() {
    static const std::string texte =
        std::string(core::PRODUCT_ID) + "/" + std::string(core::VERSION);
    return texte;
}

// Never 0, which libcurl reads as no limit or its own default: 0.0002 s rounds to 0 and is raised
// to 1, 2.5 s gives 2500.
long millisecondes(double secondes) {
    return std::max(1L, std::lround(secondes * 1000.0));
}

using Poignee = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Entetes = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

Entetes preparer_entetes(const RequeteHttp& requete) {
    Entetes liste(nullptr, curl().slist_free_all);
    auto ajouter = [&](const std::string& ligne) {
        // A failed append leaves the old list with `liste`, which frees it as the exception
        // leaves. A successful one returns the head, the same pointer once the list has an entry,
        // so `liste` must let go of it before `reset` or the list would be freed.
        curl_slist* suite = curl().slist_append(liste.get(), ligne.c_str());
        if (suite == nullptr) throw ErreurHttp("reseau");
        liste.release();
        liste.reset(suite);
    };
    for (const auto& [nom, valeur] : requete.entetes) ajouter(nom + ": " + valeur);
    // No "100-continue" round trip before a body.
    if (requete.methode == "POST") ajouter("Expect:");
    return liste;
}

// What every exchange sets alike. `exclusions` must outlive the transfer.
void configurer_base(CURL* c, const std::string& url, const std::string& exclusions,
                     const std::string& fichier_ca) {
    curl().easy_setopt(c, CURLOPT_URL, url.c_str());
    curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(c, CURLOPT_NOPROXY, exclusions.c_str());
    curl().easy_setopt(c, CURLOPT_USERAGENT, user_agent().c_str());
    // Left unset when empty, which keeps libcurl's default authorities.
    if (!fichier_ca.empty()) curl().easy_setopt(c, CURLOPT_CAINFO, fichier_ca.c_str());
}

// "scheme://host:port" of an address, as libcurl reads it; empty when it does not parse.
std::string site(const char* adresse) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl().url(), curl().url_cleanup);
    if (!url || adresse == nullptr ||
        curl().url_set(url.get(), CURLUPART_URL, adresse, 0) != CURLUE_OK)
        return {};
    std::string resultat;
    for (const auto [partie, separateur] :
         {std::pair{CURLUPART_SCHEME, "://"}, {CURLUPART_HOST, ":"}, {CURLUPART_PORT, ""}}) {
        char* morceau = nullptr;
        // CURLU_DEFAULT_PORT fills in the scheme's port when the address has none, so an HTTPS
        // address without a port and the same one with :443 compare equal. Path, query and user
        // name take no part in the result.
        if (curl().url_get(url.get(), partie, &morceau, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
        resultat += std::string(morceau) + separateur;
        curl().free(morceau);
    }
    return resultat;
}

// A streamed transfer: the first exception a callback throws is kept here and thrown again
// once libcurl has returned, since it must not cross libcurl's C frames.
struct Flux {
    // Needed by `commencer` to ask about the answer from inside a callback. Both pointers are
    // borrowed and must last until the transfer returns.
    CURL* poignee = nullptr;
    const RecepteurFlux* recepteur = nullptr;
    // The only site the body may come from; empty: any the redirects reach.
    std::string site_attendu;
    bool commence = false;
    std::exception_ptr erreur;

    template <typename F>
    bool proteger(F&& f) {
        try {
            f();
            return true;
        } catch (...) {
            // The caller turns the false result into the value that makes libcurl stop, and
            // `recevoir_flux` throws the stored exception again.
            erreur = std::current_exception();
            return false;
        }
    }
    // Runs its body once per transfer, at the first piece or after an empty answer. The site is
    // checked before `debut` is called, so the receiver hears nothing of an answer from a refused
    // site.
    void commencer() {
        if (commence) return;
        commence = true;
        if (!site_attendu.empty()) {
            char* finale = nullptr;
            curl().easy_getinfo(poignee, CURLINFO_EFFECTIVE_URL, &finale);
            // A final address that does not parse gives an empty string, which differs from the
            // expected site and is refused as well.
            if (site(finale) != site_attendu) throw ErreurHttp("redirection");
        }
        long statut = 0;
        curl_off_t longueur = -1;
        curl().easy_getinfo(poignee, CURLINFO_RESPONSE_CODE, &statut);
        curl().easy_getinfo(poignee, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &longueur);
        // An unknown length, -1 from libcurl, is told as 0.
        if (recepteur->debut)
            recepteur->debut(statut, longueur > 0 ? static_cast<std::uint64_t>(longueur) : 0);
    }
};

// Pieces are passed on whatever the status, so an error page also reaches `morceau`; the receiver
// learns the status from `debut` first. `morceau` must be set, while `debut` and `veiller` may be
// empty.
std::size_t recevoir_morceau(char* donnees, std::size_t taille, std::size_t nombre, void* cible) {
    auto& flux = *static_cast<Flux*>(cible);
    const std::size_t n = taille * nombre;
    const bool ok = flux.proteger([&] {
        flux.commencer();
        if (flux.recepteur->veiller) flux.recepteur->veiller();
        flux.recepteur->morceau(std::string_view(donnees, n));
    });
    // Returning 0 for a piece that has bytes makes libcurl end with CURLE_WRITE_ERROR.
    return ok ? n : 0;
}

// Runs while connecting and waiting too, so `veiller` can be called before `debut`. A nonzero
// result makes libcurl end with CURLE_ABORTED_BY_CALLBACK.
int veiller_flux(void* cible, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& flux = *static_cast<Flux*>(cible);
    if (!flux.recepteur->veiller) return 0;
    return flux.proteger([&] { flux.recepteur->veiller(); }) ? 0 : 1;
}

// Called at least about once a second during any exchange: how another thread ends one, and
// how the program's stop ends them all (a server that never answers must not hold up quitting).
int verifier_interruption(void* cible, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // `cible` must be the address of a `std::atomic<bool>`, as `ClientHttp::envoyer` passes it.
    // Either condition alone gives 1 and ends the exchange as "interrompu".
    return static_cast<const std::atomic<bool>*>(cible)->load() || fils().arret_demande() ? 1 : 0;
}

}  // namespace

// The base is built first and reads `genre` before the member takes it by move. "delai" gives the
// message key "http.err.delai".
ErreurHttp::ErreurHttp(std::string genre)
    : core::ErreurUtilisateur(genre, core::Message{"http.err." + genre}),
      genre_(std::move(genre)) {}

// The temporary client closes its connection when it goes, so repeated calls reconnect each time.
ReponseHttp envoyer(const RequeteHttp& requete, const OptionsHttp& options) {
    return ClientHttp().envoyer(requete, options);
}

ClientHttp::~ClientHttp() {
    // The test also keeps a client that was never used from loading libcurl just to be destroyed.
    if (poignee_ != nullptr) curl().easy_cleanup(poignee_);
}

ReponseHttp ClientHttp::envoyer(const RequeteHttp& requete, const OptionsHttp& options) {
    // Checked before `curl()` is touched, so a refused exchange loads nothing. `interrompu_` is
    // never cleared: an interrupted client stays refused.
    if (interrompu_ || fils().arret_demande()) throw ErreurHttp("interrompu");
    if (poignee_ == nullptr) {
        poignee_ = curl().easy_init();
        if (poignee_ == nullptr) throw ErreurHttp("reseau");
    } else {
        // The previous exchange's options go; its live connection stays for this one.
        curl().easy_reset(poignee_);
    }
    // The handle outlives this call but keeps pointers to these locals. The `easy_reset` at the
    // start of the next exchange drops them, so the handle must not run a transfer without it.
    Reception reception{.taille_max = options.taille_max};
    const Entetes entetes = preparer_entetes(requete);
    const std::string exclusions = sans_proxy();
    CURL* c = poignee_;

    // The reset cleared every option, so all of them are set again for each exchange.
    configurer_base(c, requete.url, exclusions, options.fichier_ca);
    curl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easy_setopt(c, CURLOPT_TIMEOUT_MS, millisecondes(options.timeout));
    // The shorter limit applies to connecting: with 10 s to connect and 3 s in total, it is 3000
    // ms.
    curl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                       millisecondes(std::min(options.connexion_timeout, options.timeout)));
    curl().easy_setopt(c, CURLOPT_HTTPHEADER, entetes.get());
    curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, recevoir);
    curl().easy_setopt(c, CURLOPT_WRITEDATA, &reception);
    curl().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, verifier_interruption);
    curl().easy_setopt(c, CURLOPT_XFERINFODATA, &interrompu_);
    // Progress calls are off by default in libcurl; without this line `verifier_interruption`
    // would never run.
    curl().easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    if (requete.methode == "POST") {
        // The size is given so that a body with zero bytes is sent whole. Only the pointer to the
        // body is kept, so `requete.corps` must not change before the transfer ends.
        curl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(requete.corps.size()));
        curl().easy_setopt(c, CURLOPT_POSTFIELDS, requete.corps.data());
    } else {
        curl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl().easy_perform(c);
    // With `tronquer`, a stop at the cap counts as success and the kept bytes are returned. A
    // write error without `depasse` is reported by the next branch.
    if (code == CURLE_WRITE_ERROR && reception.depasse) {
        if (!options.tronquer) throw ErreurHttp("taille");
    } else if (code != CURLE_OK) {
        throw ErreurHttp(genre_de(code));
    }
    ReponseHttp reponse;
    curl().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reponse.statut);
    reponse.corps = std::move(reception.corps);
    return reponse;
}

std::string segment_url(std::string_view texte) {
    Poignee poignee(curl().easy_init(), curl().easy_cleanup);
    if (!poignee) throw ErreurHttp("reseau");
    // "a/b c" becomes "a%2Fb%20c". The result belongs to libcurl, so it is copied and then
    // released with libcurl's own `free`.
    char* code = curl().easy_escape(poignee.get(), texte.data(), static_cast<int>(texte.size()));
    if (code == nullptr) throw ErreurHttp("reseau");
    std::string resultat(code);
    curl().free(code);
    return resultat;
}

void recevoir_flux(const RequeteHttp& requete, const OptionsFlux& options,
                   const RecepteurFlux& recepteur) {
    Poignee poignee(curl().easy_init(), curl().easy_cleanup);
    if (!poignee) throw ErreurHttp("reseau");
    const Entetes entetes = preparer_entetes(requete);
    const std::string exclusions = sans_proxy();
    CURL* c = poignee.get();
    Flux flux{.poignee = c, .recepteur = &recepteur};
    if (options.meme_site) {
        // Taken before the transfer, as the reference for the final address. An address that does
        // not parse gives an empty string, so the test below rejects it together with plain http.
        flux.site_attendu = site(requete.url.c_str());
        if (!flux.site_attendu.starts_with("https://")) throw ErreurHttp("adresse");
    }

    configurer_base(c, requete.url, exclusions, options.fichier_ca);
    // Has to follow `configurer_base`, which has just allowed http as well; the last value set is
    // the one that counts.
    if (options.meme_site) curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    // An eleventh redirect fails the transfer as "reseau".
    curl().easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl().easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, millisecondes(options.connexion_timeout));
    // A stall, not a slow line: less than one byte a second for the whole period.
    curl().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.blocage_s);
    curl().easy_setopt(c, CURLOPT_HTTPHEADER, entetes.get());
    curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, recevoir_morceau);
    curl().easy_setopt(c, CURLOPT_WRITEDATA, &flux);
    curl().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, veiller_flux);
    curl().easy_setopt(c, CURLOPT_XFERINFODATA, &flux);
    // Without this, libcurl would not call `veiller_flux`, and `veiller` would run only when a
    // piece arrives.
    curl().easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl().easy_perform(c);
    // Comes before the test of `code`: a callback that threw also makes libcurl fail, and the
    // general word for that failure would hide the real exception.
    if (flux.erreur) std::rethrow_exception(flux.erreur);
    if (code != CURLE_OK) throw ErreurHttp(genre_de(code));
    // An empty body calls no piece: the answer is still told.
    flux.proteger([&] { flux.commencer(); });
    // `commencer` does nothing if a piece has already arrived. For an empty body it checks the
    // site and calls `debut` here, and either may have thrown.
    if (flux.erreur) std::rethrow_exception(flux.erreur);
}

}  // namespace qova::platform
