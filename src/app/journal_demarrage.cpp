/*
 * Writes two INFO lines through the controller's logger, one identifying the program and its
 * system, the other the folders `plate` reports; preparer_journal has to run first for them to
 * reach the log file.
 */
#include "app/journal_demarrage.h"

#include <string>

#include "app/log.h"
#include "core/branding.h"
#include "platform/system/base.h"
#include "platform/system/journal.h"
#include "platform/system/systeme.h"

namespace qova::app {
void journal_demarrage(const platform::Plateforme& plate) {
    auto journal = log();
    journal->info("{} {} démarre — {} exécutable={}", core::PRODUCT_NAME, core::VERSION,
                  platform::description_systeme(), platform::chemin_executable().string());
    journal->info("chemins : config={} données={} état={} journaux={}", plate.config_dir().string(),
                  plate.data_dir().string(), plate.state_dir().string(), plate.log_dir().string());
}

}  // namespace qova::app
