/*
 * Passes the application's notifications to a client that the D-Bus module makes at the first
 * `envoyer`. Only that call loads the module; the others act on a client that already exists and
 * otherwise do nothing.
 */
#include "platform/desktop/notifications_bureau.h"

#include "platform/desktop/module_dbus.h"
#include "platform/processes/module.h"
#include "platform/system/journal.h"

namespace qova::platform {

NotificationsBureau::NotificationsBureau(SurActionNotification sur_action)
    : sur_action_(std::move(sur_action)) {}

// Out of line: the client's type is complete only here.
NotificationsBureau::~NotificationsBureau() = default;

ClientNotifications* NotificationsBureau::client() {
    if (charge_) return client_.get();
    // Set before the attempt, so that a module that failed to load is neither tried nor logged
    // again at each later notification.
    charge_ = true;
    auto journal = platform::journal("pinlet.alertes");
    try {
        client_.reset(
            QOVA_ENTREE_MODULE(MODULE_DBUS, qova_dbus_notifications)(sur_action_, journal));
    } catch (const std::exception& erreur) {
        journal->info("notifications de bureau indisponibles : {}", erreur.what());
    }
    return client_.get();
}

void NotificationsBureau::envoyer(const Notification& n, SurEnvoiNotification envoyee) {
    if (auto* c = client()) c->envoyer(n, std::move(envoyee));
}

// Ids come from the client, so without one there is nothing to withdraw.
void NotificationsBureau::retirer(std::uint32_t id) {
    if (client_) client_->retirer(id);
}

void NotificationsBureau::traiter() {
    if (client_) client_->traiter();
}

bool NotificationsBureau::en_attente() const {
    return client_ && client_->en_attente();
}

}  // namespace qova::platform
