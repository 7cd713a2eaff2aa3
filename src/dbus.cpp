// Entries of the D-Bus module, loaded by the desktop module when the tray or the first
// notification needs it (platform/desktop/module_dbus.h).
#include "platform/desktop/module_dbus.h"

#include "platform/desktop/dbus/notifications_dbus.h"
#include "platform/desktop/dbus/tray_sni.h"

extern "C" __attribute__((visibility("default"))) qova::platform::IconeTray* qova_dbus_tray(
    const std::filesystem::path& icone, qova::platform::SurCommande sur_commande,
    qova::platform::TexteMenu texte_menu, std::string titre,
    std::shared_ptr<spdlog::logger> journal) {
    return new qova::platform::TrayIcone(icone, std::move(sur_commande), std::move(texte_menu),
                                         std::move(titre), std::move(journal));
}

extern "C" __attribute__((visibility("default"))) qova::platform::ClientNotifications*
qova_dbus_notifications(qova::platform::SurActionNotification sur_action,
                        std::shared_ptr<spdlog::logger> journal) {
    return new qova::platform::NotificationsDbus(std::move(sur_action), std::move(journal));
}
