#pragma once

#include <cstdint>
#include <memory>

#include <spdlog/logger.h>

#include "platform/desktop/notifications_bureau.h"

namespace qova::platform {

// The notification client over GDBus. Replies and signals wait in a private GLib context
// until `traiter`. Part of the D-Bus module (platform/desktop/module_dbus.h).
class NotificationsDbus : public ClientNotifications {
  public:
    NotificationsDbus(SurActionNotification sur_action, std::shared_ptr<spdlog::logger> journal);
    ~NotificationsDbus() override;
    NotificationsDbus(const NotificationsDbus&) = delete;
    NotificationsDbus& operator=(const NotificationsDbus&) = delete;

    void envoyer(const Notification& n, SurEnvoiNotification envoyee) override;
    void retirer(std::uint32_t id) override;
    void traiter() override;
    bool en_attente() const override;

    struct Etat;

  private:
    std::unique_ptr<Etat> etat_;
};

}  // namespace qova::platform
