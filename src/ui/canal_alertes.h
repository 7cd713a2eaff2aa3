#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/reglages.h"
#include "platform/desktop/notifications_bureau.h"
#include "platform/desktop/sonnerie.h"
#include "ui/canal_bureau.h"
#include "ui/tk/interpreteur.h"

namespace qova::ui {

// What the user's choices in a notification do; the controller gives its own operations.
struct ActionsAlerte {
    std::function<void(const std::string& id)> terminer;
    std::function<void(const std::string& id)> reporter;  // by core::REPORT_NOTIFICATION
    std::function<void()> montrer;
};

// The switches of the configuration's `alertes` section.
using ReglagesAlertes = core::Reglages::Alertes;

// Tells the user that reminders ring even when the memo is hidden or covered: a desktop
// notification per newly ringing reminder (one summary for a batch of late ones), withdrawn
// as soon as the reminder stops ringing, and the alarm sound, repeated while an urgent
// reminder rings. Lives on the user-interface thread.
class CanalAlertes : public CanalNotification {
  public:
    static constexpr int REPETITION_URGENTE_MS = 30000;
    static constexpr int REPETITIONS_URGENTES_MAX = 10;

    CanalAlertes(tk::Interpreteur& tk, ActionsAlerte actions, ReglagesAlertes reglages);
    ~CanalAlertes() override;

    std::string nom() const override { return "alertes"; }
    void notifier(const core::Instantane& vue, const core::ChangementSonnerie& changement) override;

    // Those of `ids` that start ringing at the next `notifier` fell due while the memo was
    // away: two or more of them get one summary notification instead of one each.
    void annoncer_retards(std::set<std::string> ids);
    void regler(ReglagesAlertes reglages) { reglages_ = reglages; }

  private:
    // One notification on screen (or on its way) and the ringing reminders it stands for.
    struct Envoi {
        std::optional<std::uint32_t> id;  // known once the server answered
        std::set<std::string> rappels;
        bool retire = false;  // withdrawn before the server answered
        // For a summary of late reminders, what it lists: it is drawn again as they go.
        std::vector<core::Rappel> en_retard;
    };

    // Takes up the client's answers while a notification is out; nothing to wait for otherwise.
    void _suivre();
    void _traiter();
    void _envoyer(platform::Notification n, std::set<std::string> rappels,
                  std::vector<core::Rappel> en_retard = {});
    // One summary for two or more late reminders, else the reminder's own notification.
    void _envoyer_retards(std::vector<core::Rappel> en_retard);
    void _oublier(const std::string& rappel);
    void _action(std::uint32_t id, const std::string& cle);
    void _sonner_urgent();

    tk::Interpreteur& tk_;
    ActionsAlerte actions_;
    ReglagesAlertes reglages_;
    bool urgent_sonne_ = false;
    std::map<std::string, int> envoi_de_;  // ringing reminder → its notification
    std::map<int, Envoi> envois_;
    int prochain_envoi_ = 0;
    std::set<std::string> retards_;
    int repetitions_ = 0;
    std::optional<tk::Minuteur> repetition_, traitement_;
    platform::Sonnerie sonnerie_;
    // Last: destroyed first, while what its pending replies reach still exists.
    platform::NotificationsBureau bureau_;
};

}  // namespace qova::ui
