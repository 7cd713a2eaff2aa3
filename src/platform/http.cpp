/*
 * Makes blocking HTTP exchanges with libcurl in two forms: `envoyer` gathers the body in memory up
 * to a cap, `recevoir_flux` passes it to a callback block by block. Both open a fresh handle,
 * build the headers and proxy exclusions, apply the shared options, then their own, and run the
 * transfer. libcurl calls back into `recevoir` or `recevoir_bloc`, which stop it by returning
 * fewer bytes than they were given; a flag in their context struct then tells a size stop from
 * another failure.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/branding.h"

namespace qova::platform {
namespace {

// Loopback hosts: what the user typed to a local server must never reach a proxy.
constexpr const char* BOUCLE_LOCALE = "localhost,127.0.0.0/8,::1";

struct Reception {
    std::string corps;
    std::size_t taille_max = 0;
    bool depasse = false;
};

std::size_t recevoir(char* donnees, std::size_t taille, std::size_t nombre, void* cible) {
    auto& r = *static_cast<Reception*>(cible);
    const std::size_t n = taille * nombre;
    // Cannot wrap below zero, since `corps` never grows past the cap. With a cap of 10 and 8 bytes
    // held, a block of 5 finds room for 2: those are kept and the transfer stops. A body of
    // exactly the cap passes.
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
    // The first non-empty variable wins, lower case first. The list is joined here because
    // CURLOPT_NOPROXY replaces the variable libcurl would otherwise read by itself.
    for (const char* nom : {"no_proxy", "NO_PROXY"}) {
        const char* valeur = std::getenv(nom);
        if (valeur != nullptr && *valeur != '\0') return std::string(valeur) + "," + BOUCLE_LOCALE;
    }
    return BOUCLE_LOCALE;
}

std::string genre_de(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "delai";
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

// At least 1, because libcurl takes 0 as no limit or as its own default: 0.0004 s rounds to 0 and
// becomes 1, while 1.5 s gives 1500.
long millisecondes(double secondes) {
    return std::max(1L, std::lround(secondes * 1000.0));
}

using Poignee = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Entetes = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

Entetes preparer_entetes(const RequeteHttp& requete) {
    Entetes liste(nullptr, curl_slist_free_all);
    auto ajouter = [&](const std::string& ligne) {
        curl_slist* suite = curl_slist_append(liste.get(), ligne.c_str());
        if (suite == nullptr) throw ErreurHttp("reseau");
        // Released first: the returned head is the same pointer once the list has an entry, and
        // `reset` alone would free the list just extended.
        liste.release();
        liste.reset(suite);
    };
    for (const auto& [nom, valeur] : requete.entetes) ajouter(nom + ": " + valeur);
    // No "100-continue" round trip before a body.
    if (requete.methode == "POST") ajouter("Expect:");
    return liste;
}

// What every exchange sets alike: address, protocols, proxy exclusions, headers, trust.
void preparer_commun(CURL* c, const RequeteHttp& requete, const std::string& exclusions,
                     curl_slist* entetes, const std::string& fichier_ca) {
    curl_easy_setopt(c, CURLOPT_URL, requete.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, exclusions.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent().c_str());
    // libcurl keeps this pointer without copying the list, unlike the strings above, so the caller
    // holds the list until the transfer ends.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, entetes);
    if (!fichier_ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, fichier_ca.c_str());
}

struct Flux {
    CURL* curl = nullptr;
    const RecevoirBloc* recevoir = nullptr;
    std::uint64_t taille_max = 0;
    std::uint64_t recu = 0;
    bool depasse = false;
};

std::size_t recevoir_bloc(char* donnees, std::size_t taille, std::size_t nombre, void* cible) {
    auto& f = *static_cast<Flux*>(cible);
    const std::size_t n = taille * nombre;
    long statut = 0;
    curl_easy_getinfo(f.curl, CURLINFO_RESPONSE_CODE, &statut);
    if (statut < 200 || statut > 299) return n;  // an error page is read and dropped
    // Counted before delivery, so the block that crosses the cap is not handed over at all: with a
    // cap of 100 and 90 received, a block of 20 stops the transfer with 90 delivered.
    f.recu += n;
    if (f.taille_max != 0 && f.recu > f.taille_max) {
        f.depasse = true;
        return 0;
    }
    // libcurl reports -1 for an unknown length, which is passed on as 0.
    curl_off_t total = 0;
    curl_easy_getinfo(f.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    const bool suite = (*f.recevoir)(std::string_view(donnees, n),
                                     total > 0 ? static_cast<std::uint64_t>(total) : 0);
    return suite ? n : 0;
}

}  // namespace

ErreurHttp::ErreurHttp(std::string genre) : std::runtime_error(genre), genre_(std::move(genre)) {}

void initialiser_http() {
    static std::once_flag fait;
    std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ReponseHttp envoyer(const RequeteHttp& requete, const OptionsHttp& options) {
    initialiser_http();
    Poignee curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw ErreurHttp("reseau");
    Reception reception{.taille_max = options.taille_max};
    const Entetes entetes = preparer_entetes(requete);
    const std::string exclusions = sans_proxy();
    CURL* c = curl.get();

    preparer_commun(c, requete, exclusions, entetes.get(), options.fichier_ca);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, millisecondes(options.timeout));
    // Connecting may not outlast the whole exchange: 10 s to connect within a total of 5 s becomes
    // 5000 ms.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     millisecondes(std::min(options.connexion_timeout, options.timeout)));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recevoir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reception);
    if (requete.methode == "POST") {
        // The explicit size lets a body contain zero bytes. CURLOPT_POSTFIELDS keeps only the
        // pointer, so `requete.corps` must stay unchanged during the transfer.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(requete.corps.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, requete.corps.data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(c);
    // Only a stop made by `recevoir` can be forgiven: with `tronquer`, a cap of 4 turns "abcdef"
    // into an answer holding "abcd". A write error without the flag goes to the next branch.
    if (code == CURLE_WRITE_ERROR && reception.depasse) {
        if (!options.tronquer) throw ErreurHttp("taille");
    } else if (code != CURLE_OK) {
        throw ErreurHttp(genre_de(code));
    }
    ReponseHttp reponse;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reponse.statut);
    reponse.corps = std::move(reception.corps);
    return reponse;
}

long recevoir_flux(const RequeteHttp& requete, const OptionsFlux& options,
                   const RecevoirBloc& recevoir) {
    initialiser_http();
    Poignee curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw ErreurHttp("reseau");
    const Entetes entetes = preparer_entetes(requete);
    const std::string exclusions = sans_proxy();
    CURL* c = curl.get();
    Flux flux{.curl = c, .recevoir = &recevoir, .taille_max = options.taille_max};

    preparer_commun(c, requete, exclusions, entetes.get(), options.fichier_ca);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    // A sixth redirect ends the transfer as "reseau".
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, millisecondes(options.connexion_timeout));
    // A moving average: a stall after a burst takes a little longer than this to trip.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Whole seconds and at least 1, because 0 would switch the stall check off. A stall ends as
    // "delai".
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(options.silence_max)));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recevoir_bloc);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &flux);

    const CURLcode code = curl_easy_perform(c);
    // Tested before `code`, since a body over the cap and a `recevoir` that returned false both
    // end as CURLE_WRITE_ERROR. The second is a normal end and goes on to return the status.
    if (flux.depasse) throw ErreurHttp("taille");
    if (code != CURLE_OK && code != CURLE_WRITE_ERROR) throw ErreurHttp(genre_de(code));
    long statut = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &statut);
    return statut;
}

}  // namespace qova::platform
