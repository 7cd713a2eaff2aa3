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
        liste.release();
        liste.reset(suite);
    };
    for (const auto& [nom, valeur] : requete.entetes) ajouter(nom + ": " + valeur);
    // No "100-continue" round trip before a body.
    if (requete.methode == "POST") ajouter("Expect:");
    return liste;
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

    curl_easy_setopt(c, CURLOPT_URL, requete.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, exclusions.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent().c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, millisecondes(options.timeout));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     millisecondes(std::min(options.connexion_timeout, options.timeout)));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, entetes.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recevoir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reception);
    if (!options.fichier_ca.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, options.fichier_ca.c_str());
    if (requete.methode == "POST") {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(requete.corps.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, requete.corps.data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(c);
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

std::string segment_url(std::string_view texte) {
    initialiser_http();
    Poignee curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw ErreurHttp("reseau");
    char* code = curl_easy_escape(curl.get(), texte.data(), static_cast<int>(texte.size()));
    if (code == nullptr) throw ErreurHttp("reseau");
    std::string resultat(code);
    curl_free(code);
    return resultat;
}

}  // namespace qova::platform
