#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qova::platform {

// One desktop notification as the freedesktop notification protocol carries it.
struct Notification {
    std::string application;
    std::string resume;  // the summary line, plain text
    std::string corps;   // the body, plain text (escaped here for servers that read markup)
    std::string icone;   // path of an image file, or empty
    bool critique = false;
    // (key, label) pairs; the key "default" is the click on the notification itself.
    std::vector<std::pair<std::string, std::string>> actions;
};

// Called from `traiter` when the user picks the action `cle` of notification `id`.
using SurActionNotification = std::function<void(std::uint32_t id, const std::string& cle)>;
// Receives, from `traiter`, the id the notification server gave a notification.
using SurEnvoiNotification = std::function<void(std::uint32_t id)>;

// A client of the desktop's notification server (org.freedesktop.Notifications on the session
// bus), made by the D-Bus module (platform/desktop/module_dbus.h). Calls never block: replies and
// the server's signals wait until `traiter` runs them on the caller's thread, so one thread owns
// the object. Without a bus or a server nothing is sent and nothing fails; that is logged once.
class ClientNotifications {
  public:
    virtual ~ClientNotifications() = default;
    // Shows `n`; `envoyee` receives from `traiter` the id the server gave it, and is never
    // called when the server refused or is absent.
    virtual void envoyer(const Notification& n, SurEnvoiNotification envoyee) = 0;
    // Withdraws notification `id` from the screen.
    virtual void retirer(std::uint32_t id) = 0;
    // Runs the replies and signals that have arrived; returns at once.
    virtual void traiter() = 0;
    // Some call's reply has not been run yet.
    virtual bool en_attente() const = 0;
};

// The desktop notifications of the application. The client, with the D-Bus module and its
// libraries, is made when the first notification is shown: a session that never shows one
// does not load them. Without the module, notifications are off (logged once).
class NotificationsBureau {
  public:
    explicit NotificationsBureau(SurActionNotification sur_action);
    ~NotificationsBureau();
    NotificationsBureau(const NotificationsBureau&) = delete;
    NotificationsBureau& operator=(const NotificationsBureau&) = delete;

    // As ClientNotifications::envoyer.
    void envoyer(const Notification& n, SurEnvoiNotification envoyee);
    void retirer(std::uint32_t id);
    void traiter();
    bool en_attente() const;

  private:
    ClientNotifications* client();

    SurActionNotification sur_action_;
    bool charge_ = false;  // loading the client was tried
    std::unique_ptr<ClientNotifications> client_;
};

}  // namespace qova::platform
