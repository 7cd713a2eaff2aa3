#include "platform/desktop/dbus/notifications_dbus.h"

#include <gio/gio.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/system/journal.h"

namespace qova::platform {
namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* CHEMIN = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";
// A server slower than this to answer is taken as absent for that notification.
constexpr int DELAI_APPEL_MS = 5000;
// The urgency hint's values.
constexpr guchar URGENCE_NORMALE = 1;
constexpr guchar URGENCE_CRITIQUE = 2;

}  // namespace

struct NotificationsDbus::Etat {
    SurActionNotification sur_action;
    std::shared_ptr<spdlog::logger> journal;
    GMainContext* contexte = g_main_context_new();
    GCancellable* annulation = g_cancellable_new();
    GDBusConnection* bus = nullptr;
    guint abonnement = 0;
    int en_cours = 0;    // calls whose reply has not been run yet
    bool ferme = false;  // being destroyed: replies and signals still queued reach no one
    bool absence_signalee = false;
    // Whether the server reads the body as markup, once it has said; until then the
    // notifications wait, since their body is written for one or the other.
    std::optional<bool> balisage;
    bool capacites_demandees = false;
    std::vector<std::pair<Notification, SurEnvoiNotification>> en_attente_des_capacites;

    void absent(const char* raison) {
        if (absence_signalee) return;
        absence_signalee = true;
        journal->info("notifications de bureau indisponibles : {}", raison);
    }
};

namespace {

// Shared by one Notify call and its reply.
struct Envoi {
    NotificationsDbus::Etat* etat;
    SurEnvoiNotification envoyee;
};

void reponse_envoi(GObject* source, GAsyncResult* resultat, gpointer donnees) {
    std::unique_ptr<Envoi> envoi(static_cast<Envoi*>(donnees));
    --envoi->etat->en_cours;
    GError* erreur = nullptr;
    GVariant* reponse = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), resultat, &erreur);
    if (!reponse) {
        if (!g_error_matches(erreur, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            envoi->etat->absent(erreur->message);
        g_error_free(erreur);
        return;
    }
    guint32 id = 0;
    g_variant_get(reponse, "(u)", &id);
    g_variant_unref(reponse);
    envoi->etat->absence_signalee = false;  // a server that comes back is reported if it goes
    if (envoi->envoyee && !envoi->etat->ferme) envoi->envoyee(id);
}

void reponse_ignoree(GObject* source, GAsyncResult* resultat, gpointer donnees) {
    --static_cast<NotificationsDbus::Etat*>(donnees)->en_cours;
    GVariant* reponse = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), resultat, nullptr);
    if (reponse) g_variant_unref(reponse);
}

void notifier(NotificationsDbus::Etat& etat, const Notification& n, SurEnvoiNotification envoyee);

void reponse_capacites(GObject* source, GAsyncResult* resultat, gpointer donnees) {
    auto* etat = static_cast<NotificationsDbus::Etat*>(donnees);
    --etat->en_cours;
    etat->capacites_demandees = false;
    auto attente = std::exchange(etat->en_attente_des_capacites, {});
    GError* erreur = nullptr;
    GVariant* reponse = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), resultat, &erreur);
    if (!reponse) {
        // No server to show them: the next notification asks again.
        if (!g_error_matches(erreur, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            etat->absent(erreur->message);
        g_error_free(erreur);
        return;
    }
    GVariantIter* capacites = nullptr;
    g_variant_get(reponse, "(as)", &capacites);
    const gchar* capacite = nullptr;
    etat->balisage = false;
    while (g_variant_iter_loop(capacites, "&s", &capacite))
        if (g_strcmp0(capacite, "body-markup") == 0) etat->balisage = true;
    g_variant_iter_free(capacites);
    g_variant_unref(reponse);
    if (etat->ferme) return;
    for (auto& [n, envoyee] : attente) notifier(*etat, n, std::move(envoyee));
}

void action_recue(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                  GVariant* parametres, gpointer donnees) {
    auto* etat = static_cast<NotificationsDbus::Etat*>(donnees);
    if (etat->ferme || !g_variant_is_of_type(parametres, G_VARIANT_TYPE("(us)"))) return;
    guint32 id = 0;
    const gchar* cle = nullptr;
    g_variant_get(parametres, "(u&s)", &id, &cle);
    // The user's choice must not be lost to an error of the application's handler.
    try {
        etat->sur_action(id, cle);
    } catch (const std::exception&) {
        journaliser_exception(*etat->journal, spdlog::level::err, "action de notification");
    }
}

// Calls and subscriptions made while the private context is the thread's default deliver
// their replies and signals there.
class ContextePrive {
  public:
    explicit ContextePrive(GMainContext* contexte) : contexte_(contexte) {
        g_main_context_push_thread_default(contexte_);
    }
    ~ContextePrive() { g_main_context_pop_thread_default(contexte_); }

  private:
    GMainContext* contexte_;
};

GVariant* actions_de(const Notification& n) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const auto& [cle, libelle] : n.actions) {
        g_variant_builder_add(&actions, "s", cle.c_str());
        g_variant_builder_add(&actions, "s", libelle.c_str());
    }
    return g_variant_builder_end(&actions);
}

GVariant* indices_de(const Notification& n) {
    GVariantBuilder indices;
    g_variant_builder_init(&indices, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&indices, "{sv}", "urgency",
                          g_variant_new_byte(n.critique ? URGENCE_CRITIQUE : URGENCE_NORMALE));
    return g_variant_builder_end(&indices);
}

// Text that is not valid UTF-8 would make GVariant refuse the whole message.
std::string utf8(const std::string& texte) {
    if (g_utf8_validate(texte.data(), static_cast<gssize>(texte.size()), nullptr)) return texte;
    gchar* propre = g_utf8_make_valid(texte.data(), static_cast<gssize>(texte.size()));
    std::string resultat(propre);
    g_free(propre);
    return resultat;
}

// A server that reads the body as markup must show the user's "<" and "&" as themselves; one
// that does not would show the escapes.
std::string corps_pour(const NotificationsDbus::Etat& etat, const std::string& texte) {
    const std::string propre = utf8(texte);
    if (!etat.balisage.value_or(false)) return propre;
    gchar* echappe = g_markup_escape_text(propre.c_str(), static_cast<gssize>(propre.size()));
    std::string resultat(echappe);
    g_free(echappe);
    return resultat;
}

void demander_capacites(NotificationsDbus::Etat& etat) {
    if (etat.capacites_demandees) return;
    etat.capacites_demandees = true;
    ContextePrive prive(etat.contexte);
    ++etat.en_cours;
    g_dbus_connection_call(etat.bus, SERVICE, CHEMIN, INTERFACE, "GetCapabilities", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS,
                           etat.annulation, reponse_capacites, &etat);
}

void notifier(NotificationsDbus::Etat& etat, const Notification& n, SurEnvoiNotification envoyee) {
    if (!etat.balisage) {
        etat.en_attente_des_capacites.emplace_back(n, std::move(envoyee));
        demander_capacites(etat);
        return;
    }
    GVariant* parametres =
        g_variant_new("(susss@as@a{sv}i)", utf8(n.application).c_str(), guint32{0},
                      utf8(n.icone).c_str(), utf8(n.resume).c_str(),
                      corps_pour(etat, n.corps).c_str(), actions_de(n), indices_de(n), -1);
    ContextePrive prive(etat.contexte);
    ++etat.en_cours;
    g_dbus_connection_call(etat.bus, SERVICE, CHEMIN, INTERFACE, "Notify", parametres,
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, DELAI_APPEL_MS,
                           etat.annulation, reponse_envoi, new Envoi{&etat, std::move(envoyee)});
}

}  // namespace

NotificationsDbus::NotificationsDbus(SurActionNotification sur_action,
                                     std::shared_ptr<spdlog::logger> journal)
    : etat_(std::make_unique<Etat>()) {
    etat_->sur_action = std::move(sur_action);
    etat_->journal = std::move(journal);
    GError* erreur = nullptr;
    etat_->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &erreur);
    if (!etat_->bus) {
        etat_->absent(erreur->message);
        g_error_free(erreur);
        return;
    }
    // The memo outlives the session bus rather than quit with it.
    g_dbus_connection_set_exit_on_close(etat_->bus, FALSE);
    ContextePrive prive(etat_->contexte);
    etat_->abonnement = g_dbus_connection_signal_subscribe(
        etat_->bus, nullptr, INTERFACE, "ActionInvoked", CHEMIN, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        action_recue, etat_.get(), nullptr);
}

NotificationsDbus::~NotificationsDbus() {
    etat_->ferme = true;
    if (etat_->bus) {
        if (etat_->abonnement) g_dbus_connection_signal_unsubscribe(etat_->bus, etat_->abonnement);
        // Cancelled calls still run their reply, which frees what the call holds.
        g_cancellable_cancel(etat_->annulation);
        while (etat_->en_cours > 0) g_main_context_iteration(etat_->contexte, TRUE);
        // The unsubscription is complete once the context has run what it still held.
        while (g_main_context_iteration(etat_->contexte, FALSE)) {
        }
        g_object_unref(etat_->bus);
    }
    g_object_unref(etat_->annulation);
    g_main_context_unref(etat_->contexte);
}

void NotificationsDbus::envoyer(const Notification& n, SurEnvoiNotification envoyee) {
    if (etat_->bus) notifier(*etat_, n, std::move(envoyee));
}

void NotificationsDbus::retirer(std::uint32_t id) {
    if (!etat_->bus) return;
    ContextePrive prive(etat_->contexte);
    ++etat_->en_cours;
    g_dbus_connection_call(etat_->bus, SERVICE, CHEMIN, INTERFACE, "CloseNotification",
                           g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           DELAI_APPEL_MS, etat_->annulation, reponse_ignoree, etat_.get());
}

bool NotificationsDbus::en_attente() const {
    return etat_->en_cours > 0;
}

void NotificationsDbus::traiter() {
    while (g_main_context_iteration(etat_->contexte, FALSE)) {
    }
}

}  // namespace qova::platform
