#include "ui/normalisation.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/processes/bibliotheque_differee.h"
#include "platform/system/journal.h"

namespace qova::ui {
namespace {

// Below U+0300 every character is its own composed form and none combines with its
// neighbour: text made only of them is already composed. In UTF-8 those are
// the bytes below 0xCC (0xCC leads U+0300..U+033F, and every longer sequence starts higher).
bool deja_composee(std::string_view texte) {
    return std::all_of(texte.begin(), texte.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0xCC; });
}

// GLib, opened by the first text that needs composing: French, English or Spanish text
// typed on a keyboard never does, and the window then costs none of its memory.
struct Glib {
    decltype(&g_utf8_normalize) utf8_normalize;
    decltype(&g_free) free;
};

// Null when GLib cannot be opened; said once in the log.
const Glib* glib() {
    static const std::optional<Glib> table = []() -> std::optional<Glib> {
        static platform::BibliothequeDifferee bib(QOVA_SONAME_GLIB);
        try {
            return Glib{
                .utf8_normalize = QOVA_FONCTION_DIFFEREE(bib, g_utf8_normalize),
                .free = QOVA_FONCTION_DIFFEREE(bib, g_free),
            };
        } catch (const std::runtime_error& e) {
            platform::journal("pinlet")->warn("texte affiché sans composition : {}", e.what());
            return std::nullopt;
        }
    }();
    return table ? &*table : nullptr;
}

}  // namespace

std::string forme_affichee(std::string_view texte) {
    const Glib* g = deja_composee(texte) ? nullptr : glib();
    if (g == nullptr) return std::string(texte);
    std::unique_ptr<gchar, decltype(g->free)> compose(
        g->utf8_normalize(texte.data(), static_cast<gssize>(texte.size()), G_NORMALIZE_NFC),
        g->free);
    return compose ? std::string(compose.get()) : std::string(texte);
}

}  // namespace qova::ui
