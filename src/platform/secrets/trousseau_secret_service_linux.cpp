#include "platform/secrets/trousseau_secret_service.h"

#include <memory>

#include <libsecret/secret.h>

#include "platform/processes/bibliotheque_differee.h"

namespace qova::platform {
namespace {

// Entries are plain (service, user name) pairs so that other tools can read them as well.
const SecretSchema SCHEMA = {"org.freedesktop.Secret.Generic",
                             SECRET_SCHEMA_DONT_MATCH_NAME,
                             {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};

// The keyring library, opened at the first use of the keyring: a session with no AI key to
// read never loads it and the cryptographic libraries behind it. The GLib, GIO and GObject
// calls come through it too (they are among the libraries it loads), so that the desktop
// module does not load those at start either.
struct Secret {
    decltype(&g_main_context_new) main_context_new;
    decltype(&g_main_context_unref) main_context_unref;
    decltype(&g_main_context_wakeup) main_context_wakeup;
    decltype(&g_main_context_iteration) main_context_iteration;
    decltype(&g_main_context_push_thread_default) main_context_push_thread_default;
    decltype(&g_main_context_pop_thread_default) main_context_pop_thread_default;
    decltype(&g_timeout_source_new) timeout_source_new;
    decltype(&g_source_set_callback) source_set_callback;
    decltype(&g_source_attach) source_attach;
    decltype(&g_source_destroy) source_destroy;
    decltype(&g_source_unref) source_unref;
    decltype(&g_error_free) error_free;
    decltype(&g_cancellable_new) cancellable_new;
    decltype(&g_cancellable_cancel) cancellable_cancel;
    decltype(&g_object_ref) object_ref;
    decltype(&g_object_unref) object_unref;
    decltype(&secret_service_get) service_get;
    decltype(&secret_service_get_finish) service_get_finish;
    decltype(&secret_collection_for_alias) collection_for_alias;
    decltype(&secret_collection_for_alias_finish) collection_for_alias_finish;
    decltype(&secret_collection_get_locked) collection_get_locked;
    decltype(&secret_password_lookup) password_lookup;
    decltype(&secret_password_lookup_finish) password_lookup_finish;
    decltype(&secret_password_free) password_free;
    decltype(&secret_password_store) password_store;
    decltype(&secret_password_store_finish) password_store_finish;
    decltype(&secret_password_clear) password_clear;
    decltype(&secret_password_clear_finish) password_clear_finish;
};

const Secret& secret() {
    static const Secret table = [] {
        static BibliothequeDifferee bib(QOVA_SONAME_SECRET);
        return Secret{
            .main_context_new = QOVA_FONCTION_DIFFEREE(bib, g_main_context_new),
            .main_context_unref = QOVA_FONCTION_DIFFEREE(bib, g_main_context_unref),
            .main_context_wakeup = QOVA_FONCTION_DIFFEREE(bib, g_main_context_wakeup),
            .main_context_iteration = QOVA_FONCTION_DIFFEREE(bib, g_main_context_iteration),
            .main_context_push_thread_default =
                QOVA_FONCTION_DIFFEREE(bib, g_main_context_push_thread_default),
            .main_context_pop_thread_default =
                QOVA_FONCTION_DIFFEREE(bib, g_main_context_pop_thread_default),
            .timeout_source_new = QOVA_FONCTION_DIFFEREE(bib, g_timeout_source_new),
            .source_set_callback = QOVA_FONCTION_DIFFEREE(bib, g_source_set_callback),
            .source_attach = QOVA_FONCTION_DIFFEREE(bib, g_source_attach),
            .source_destroy = QOVA_FONCTION_DIFFEREE(bib, g_source_destroy),
            .source_unref = QOVA_FONCTION_DIFFEREE(bib, g_source_unref),
            .error_free = QOVA_FONCTION_DIFFEREE(bib, g_error_free),
            .cancellable_new = QOVA_FONCTION_DIFFEREE(bib, g_cancellable_new),
            .cancellable_cancel = QOVA_FONCTION_DIFFEREE(bib, g_cancellable_cancel),
            .object_ref = QOVA_FONCTION_DIFFEREE(bib, g_object_ref),
            .object_unref = QOVA_FONCTION_DIFFEREE(bib, g_object_unref),
            .service_get = QOVA_FONCTION_DIFFEREE(bib, secret_service_get),
            .service_get_finish = QOVA_FONCTION_DIFFEREE(bib, secret_service_get_finish),
            .collection_for_alias = QOVA_FONCTION_DIFFEREE(bib, secret_collection_for_alias),
            .collection_for_alias_finish =
                QOVA_FONCTION_DIFFEREE(bib, secret_collection_for_alias_finish),
            .collection_get_locked = QOVA_FONCTION_DIFFEREE(bib, secret_collection_get_locked),
            .password_lookup = QOVA_FONCTION_DIFFEREE(bib, secret_password_lookup),
            .password_lookup_finish = QOVA_FONCTION_DIFFEREE(bib, secret_password_lookup_finish),
            .password_free = QOVA_FONCTION_DIFFEREE(bib, secret_password_free),
            .password_store = QOVA_FONCTION_DIFFEREE(bib, secret_password_store),
            .password_store_finish = QOVA_FONCTION_DIFFEREE(bib, secret_password_store_finish),
            .password_clear = QOVA_FONCTION_DIFFEREE(bib, secret_password_clear),
            .password_clear_finish = QOVA_FONCTION_DIFFEREE(bib, secret_password_clear_finish),
        };
    }();
    return table;
}

// After a time-out the call is cancelled; this long is then left for it to wind up.
constexpr guint DELAI_ANNULATION_MS = 2000;

// Shared by a call and its completion callback. When a cancelled call never completes, the
// state is abandoned with it rather than freed under a callback that may still come.
struct Appel {
    GMainContext* contexte = secret().main_context_new();
    GCancellable* annulation = secret().cancellable_new();
    GAsyncResult* resultat = nullptr;
    bool expire = false;

    ~Appel() {
        if (resultat) secret().object_unref(resultat);
        secret().object_unref(annulation);
        secret().main_context_unref(contexte);
    }
};

void termine(GObject*, GAsyncResult* resultat, gpointer donnees) {
    auto* appel = static_cast<Appel*>(donnees);
    appel->resultat = static_cast<GAsyncResult*>(secret().object_ref(resultat));
    secret().main_context_wakeup(appel->contexte);
}

gboolean expire(gpointer donnees) {
    static_cast<Appel*>(donnees)->expire = true;
    return G_SOURCE_REMOVE;
}

// Iterates the call's private context until it completes or `ms` pass.
void patienter(Appel& appel, guint ms) {
    appel.expire = false;
    GSource* minuterie = secret().timeout_source_new(ms);
    secret().source_set_callback(minuterie, expire, &appel, nullptr);
    secret().source_attach(minuterie, appel.contexte);
    while (!appel.resultat && !appel.expire) secret().main_context_iteration(appel.contexte, TRUE);
    secret().source_destroy(minuterie);
    secret().source_unref(minuterie);
}

ErreurTrousseau sans_reponse(const char* operation) {
    return ErreurTrousseau(std::string("Coffre système, ") + operation +
                           " : pas de réponse (coffre verrouillé ?)");
}

// Owns the error a finishing call may report.
class Erreur {
  public:
    ~Erreur() {
        if (erreur_) secret().error_free(erreur_);
    }
    GError** operator&() { return &erreur_; }
    void verifier(const char* operation, bool annule) const {
        if (!erreur_) return;
        if (annule) throw sans_reponse(operation);
        throw ErreurTrousseau(std::string("Coffre système, ") + operation + " : " +
                              erreur_->message);
    }

  private:
    GError* erreur_ = nullptr;
};

// Runs one asynchronous libsecret call in a private main context, the way libsecret's own
// blocking calls do, but bounded by `delai`. `finir` reads the result.
template <typename Lancer, typename Finir>
auto executer(std::chrono::milliseconds delai, const char* operation, Lancer lancer, Finir finir) {
    auto* appel = new Appel;
    secret().main_context_push_thread_default(appel->contexte);
    lancer(appel->annulation, termine, appel);
    patienter(*appel, static_cast<guint>(delai.count()));
    const bool annule = !appel->resultat;
    if (annule) {
        secret().cancellable_cancel(appel->annulation);
        patienter(*appel, DELAI_ANNULATION_MS);
    }
    secret().main_context_pop_thread_default(appel->contexte);
    if (!appel->resultat) throw sans_reponse(operation);
    const std::unique_ptr<Appel> proprietaire(appel);
    Erreur erreur;
    auto valeur = finir(appel->resultat, &erreur);
    erreur.verifier(operation, annule);
    return valeur;
}

}  // namespace

TrousseauSecretService::TrousseauSecretService(std::chrono::milliseconds delai) : delai_(delai) {}

namespace {

// Whether the default collection exists and is open: writing to a missing one makes the
// service ask for a new keyring's password, reading from a locked one asks to unlock it, and
// such a prompt, which the user did not ask for, takes the keyboard from the memo.
bool collection_ouverte(SecretService* service, std::chrono::milliseconds delai) {
    SecretCollection* collection = executer(
        delai, "trousseau par défaut",
        [service](GCancellable* annulation, GAsyncReadyCallback fin, gpointer donnees) {
            secret().collection_for_alias(service, SECRET_COLLECTION_DEFAULT,
                                          SECRET_COLLECTION_NONE, annulation, fin, donnees);
        },
        [](GAsyncResult* resultat, GError** erreur) {
            return secret().collection_for_alias_finish(resultat, erreur);
        });
    if (!collection) return false;
    const bool ouverte = !secret().collection_get_locked(collection);
    secret().object_unref(collection);
    return ouverte;
}

}  // namespace

Trousseau::Backend TrousseauSecretService::backend() {
    // Opening a session proves a Secret Service really answers on the bus.
    SecretService* service = executer(
        delai_, "connexion",
        [](GCancellable* annulation, GAsyncReadyCallback fin, gpointer donnees) {
            secret().service_get(SECRET_SERVICE_OPEN_SESSION, annulation, fin, donnees);
        },
        [](GAsyncResult* resultat, GError** erreur) {
            return secret().service_get_finish(resultat, erreur);
        });
    if (!service) throw ErreurTrousseau("Coffre système, connexion : aucun service");
    std::unique_ptr<SecretService, void (*)(SecretService*)> garde(
        service, [](SecretService* s) { secret().object_unref(s); });
    if (!collection_ouverte(service, delai_))
        throw ErreurTrousseau(
            "Coffre système : trousseau par défaut absent ou verrouillé, "
            "il faudrait une invite");
    return {"SecretService", std::nullopt};
}

std::optional<std::string> TrousseauSecretService::lire(const std::string& service,
                                                        const std::string& compte) {
    gchar* valeur = executer(
        delai_, "lecture",
        [&](GCancellable* annulation, GAsyncReadyCallback fin, gpointer donnees) {
            secret().password_lookup(&SCHEMA, annulation, fin, donnees, "service", service.c_str(),
                                     "username", compte.c_str(), nullptr);
        },
        [](GAsyncResult* resultat, GError** erreur) {
            return secret().password_lookup_finish(resultat, erreur);
        });
    if (!valeur) return std::nullopt;
    std::string texte(valeur);
    secret().password_free(valeur);
    return texte;
}

void TrousseauSecretService::definir(const std::string& service, const std::string& compte,
                                     const std::string& valeur) {
    const std::string libelle = service + " : " + compte;
    executer(
        delai_, "écriture",
        [&](GCancellable* annulation, GAsyncReadyCallback fin, gpointer donnees) {
            secret().password_store(&SCHEMA, SECRET_COLLECTION_DEFAULT, libelle.c_str(),
                                    valeur.c_str(), annulation, fin, donnees, "service",
                                    service.c_str(), "username", compte.c_str(), nullptr);
        },
        [](GAsyncResult* resultat, GError** erreur) {
            return secret().password_store_finish(resultat, erreur);
        });
}

void TrousseauSecretService::supprimer(const std::string& service, const std::string& compte) {
    executer(
        delai_, "suppression",
        [&](GCancellable* annulation, GAsyncReadyCallback fin, gpointer donnees) {
            secret().password_clear(&SCHEMA, annulation, fin, donnees, "service", service.c_str(),
                                    "username", compte.c_str(), nullptr);
        },
        [](GAsyncResult* resultat, GError** erreur) {
            return secret().password_clear_finish(resultat, erreur);
        });
}

std::shared_ptr<Trousseau> trousseau_systeme() {
    return std::make_shared<TrousseauSecretService>();
}

}  // namespace qova::platform
