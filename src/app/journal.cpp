/*
 * Routes the program's logging to one rotating file with a fixed line layout. preparer_journal
 * builds the file sink, gives it a formatter whose level names come from NomDeNiveau, then makes
 * it the only output. The folder in use is remembered under a mutex, so a repeated call stops
 * early and a new folder swaps the file.
 */
#include "app/journal.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include <spdlog/pattern_formatter.h>

#include "app/sortie_rotative.h"
#include "platform/processes/fils.h"
#include "platform/system/journal.h"

namespace qova::app {
namespace fs = std::filesystem;
namespace {

// Level names as the log has always written them: upper case, WARNING and CRITICAL in full.
class NomDeNiveau final : public spdlog::custom_flag_formatter {
  public:
    void format(const spdlog::details::log_msg& msg, const std::tm&,
                spdlog::memory_buf_t& dest) override {
        std::string_view nom = nom_de(msg.level);
        dest.append(nom.data(), nom.data() + nom.size());
    }
    // spdlog copies a pattern formatter by cloning its flags; this one has no state, so a new
    // instance will do.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<NomDeNiveau>();
    }

  private:
    static std::string_view nom_de(spdlog::level::level_enum niveau) {
        switch (niveau) {
            case spdlog::level::trace:
            case spdlog::level::debug:
                return "DEBUG";
            case spdlog::level::info:
                return "INFO";
            case spdlog::level::warn:
                return "WARNING";
            case spdlog::level::err:
                return "ERROR";
            case spdlog::level::critical:
                return "CRITICAL";
            default:
                return "NOTSET";
        }
    }
};

std::unique_ptr<spdlog::formatter> mise_en_page() {
    auto formateur = std::make_unique<spdlog::pattern_formatter>();
    // The flag must be registered before set_pattern, which compiles the pattern and looks up `%*`
    // then.
    formateur->add_flag<NomDeNiveau>('*');
    formateur->set_pattern("%Y-%m-%d %H:%M:%S,%e %* %n: %v");
    return formateur;
}

}  // namespace

void preparer_journal(const fs::path& dossier) {
    static std::mutex verrou;
    static fs::path installe;
    std::lock_guard garde(verrou);
    fs::path fichier = dossier / NOM_JOURNAL;
    if (fichier == installe) return;
    auto sortie = std::make_shared<SortieRotative>(fichier, TAILLE_JOURNAL, ANCIENS_JOURNAUX);
    sortie->set_formatter(mise_en_page());
    // The new file replaces any earlier one: there is only ever one, so no line is doubled.
    platform::definir_sorties({sortie});
    // Empty only until a first call succeeds, so the terminate hook and the exit-time flush are
    // registered once, however often the folder changes.
    if (installe.empty()) {
        platform::capturer_exceptions_non_gerees();
        std::atexit([] { platform::vider_sorties(); });
    }
    // Recorded last: if opening the file throws, the next call for the same folder tries again
    // instead of returning early.
    installe = fichier;
}

}  // namespace qova::app
