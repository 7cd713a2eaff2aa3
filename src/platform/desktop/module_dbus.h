#pragma once

// The D-Bus module (qova-memo-dbus.so): the tray icon and the desktop notifications, with GIO
// and the libraries it loads in turn. The desktop module loads it only when one of them is
// needed, so a session without a notification area or a notification costs none of them.
#include <filesystem>
#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "platform/desktop/notifications_bureau.h"
#include "platform/desktop/tray.h"

namespace qova::platform {

inline constexpr const char* MODULE_DBUS = "qova-memo-dbus.so";

}  // namespace qova::platform

// The tray icon spoken over the session bus; the caller owns it and runs its loop. Throws
// std::runtime_error when it cannot be made.
extern "C" qova::platform::IconeTray* qova_dbus_tray(const std::filesystem::path& icone,
                                                     qova::platform::SurCommande sur_commande,
                                                     qova::platform::TexteMenu texte_menu,
                                                     std::string titre,
                                                     std::shared_ptr<spdlog::logger> journal);

// A client of the desktop's notification server; the caller owns it. Never throws: without a
// bus it sends nothing.
extern "C" qova::platform::ClientNotifications* qova_dbus_notifications(
    qova::platform::SurActionNotification sur_action, std::shared_ptr<spdlog::logger> journal);
