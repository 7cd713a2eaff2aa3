// Shows the note window with a ringing reminder, an upcoming one and a note, and writes a
// screenshot of it (docs/screenshot.png is made this way by scripts/screenshot.sh).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/rappel.h"
#include "core/temps.h"
#include "i18n/traduction.h"
#include "ui/pinlet_principal.h"
#include "ui/positions.h"
#include "ui/tk/interpreteur.h"

using namespace qova;
using namespace std::chrono;

// Fills a note window with made-up reminders held in memory, moves it near the screen's top left
// corner, then has the external `import` command grab it by the id Tk reports. The window must be
// filled and started before that id is asked for. The exit status is 2 without an output path, 1
// when the grab fails and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage : capture-fenetre SORTIE.png [langue]\n");
        return 2;
    }
    i18n::definir_langue(argc > 2 ? argv[2] : "fr");
    auto dossier = std::filesystem::temp_directory_path() / "qova-capture";
    // Positions left by an earlier run would otherwise be found again; a folder that does not
    // exist is no error here.
    std::filesystem::remove_all(dossier);
    ui::tk::Interpreteur tk;
    ui::Positions positions(dossier / "positions.json");
    ui::PinletPrincipal fenetre(tk, positions, ui::Rappels{});
    auto maintenant = core::maintenant_utc();
    auto rappel = [](std::string id, std::string corps, std::string statut,
                     std::optional<core::Instant> quand, std::string niveau = "normal") {
        core::ChampsRappel c;
        c.id = std::move(id);
        c.body = std::move(corps);
        c.status = std::move(statut);
        c.severity = std::move(niveau);
        // A reminder without a time gets no `due_at` and takes another kind instead, as the bread
        // note below does.
        if (quand)
            c.due_at = core::iso(*quand);
        else
            c.kind = "voro";
        return core::Rappel(c);
    };
    // Times are relative to now, one minute past and two hours ahead, so the picture shows the
    // same states whenever it is made.
    fenetre.afficher({rappel("a", "Appeler Jean pour le devis 📞", "active", maintenant - minutes(1),
                             "important")},
                     {rappel("b", "Réunion d'équipe", "scheduled", maintenant + hours(2))},
                     {rappel("c", "Acheter du pain 🥖", "scheduled", std::nullopt)});
    fenetre.startup();
    tk.eval({"wm", "geometry", fenetre.fenetre().chemin(), "+20+20"});
    // Leaves time for the move and the drawing to finish before the grab.
    tk.attendre(milliseconds(600));
    auto id = tk.eval({"winfo", "id", fenetre.fenetre().chemin()});
    std::string commande = "import -window " + id + " '" + std::string(argv[1]) + "'";
    return std::system(commande.c_str()) == 0 ? 0 : 1;
}
