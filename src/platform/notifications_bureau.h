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

// Client of the desktop's notification server (org.freedesktop.Notifications on the session
// bus). Calls never block: replies and the server's signals wait in a private GLib context
// until `traiter` runs them on the caller's thread, so one thread owns the object. Without a
// bus or a server nothing is sent and nothing fails; that is logged once.
class NotificationsBureau {
  public:
    // Called from `traiter` when the user picks the action `cle` of notification `id`.
    using SurAction = std::function<void(std::uint32_t id, const std::string& cle)>;
    using SurEnvoi = std::function<void(std::uint32_t id)>;

    explicit NotificationsBureau(SurAction sur_action);
    ~NotificationsBureau();
    NotificationsBureau(const NotificationsBureau&) = delete;
    NotificationsBureau& operator=(const NotificationsBureau&) = delete;

    // Shows `n`; `envoyee` receives from `traiter` the id the server gave it, and is never
    // called when the server refused or is absent.
    void envoyer(const Notification& n, SurEnvoi envoyee);
    // Withdraws notification `id` from the screen.
    void retirer(std::uint32_t id);
    // Runs the replies and signals that have arrived; returns at once.
    void traiter();
    // Some call's reply has not been run yet.
    bool en_attente() const;

    struct Etat;

  private:
    std::unique_ptr<Etat> etat_;
};

}  // namespace qova::platform
