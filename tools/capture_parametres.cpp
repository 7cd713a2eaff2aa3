// Shows the first-run assistant and each tab of the settings window, and writes a screenshot of
// each into a folder (the docs/ pictures are made this way by scripts/screenshot.sh).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/services_parametres.h"
#include "i18n/traduction.h"
#include "platform/system/base.h"
#include "ui/onboarding.h"
#include "ui/parametres.h"
#include "ui/tk/interpreteur.h"

using namespace qova;
namespace fs = std::filesystem;

namespace {

// Grabs one window into one file, and `main` calls it for the assistant and then for each settings
// tab. All of it runs in a throwaway home that is emptied first and removed at the end. The result
// is true only when the `import` command exits with 0, and `main` gathers these results into its
// exit status.
bool capturer(ui::tk::Interpreteur& tk, const ui::tk::Widget& fenetre, const fs::path& fichier) {
    tk.eval({"wm", "geometry", fenetre.chemin(), "+20+20"});
    tk.attendre(std::chrono::milliseconds(600));
    const auto id = tk.eval({"winfo", "id", fenetre.chemin()});
    const std::string commande = "import -window " + id + " '" + fichier.string() + "'";
    return std::system(commande.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage : capture-parametres DOSSIER [langue]\n");
        return 2;
    }
    const fs::path sortie = argv[1];
    // A private home: nothing of the user's settings, keys or start-up entries is read or shown.
    const fs::path maison = fs::temp_directory_path() / "qova-capture-parametres";
    fs::remove_all(maison);
    // Must come before the platform object is made, so that folders it takes from the environment
    // fall under `maison`. The final 1 replaces values already set.
    for (const char* nom : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        setenv(nom, (maison / nom).c_str(), 1);
    i18n::definir_langue(argc > 2 ? argv[2] : "fr");
    auto plate = platform::plateforme();
    plate->preparer();
    ui::tk::Interpreteur tk;
    bool ok = true;

    ui::ContexteOnboarding assistant;
    assistant.plate = plate.get();
    assistant.config = plate->config_dir() / "config.json";
    {
        ui::Onboarding onboarding(tk, assistant);
        // `&=` keeps an earlier failure but still runs the next capture, so one failed picture
        // does not stop the others.
        ok &= capturer(tk, onboarding.fenetre(), sortie / "assistant.png");
        // Taken off the screen before the settings window opens, since `capturer` puts both at
        // +20+20.
        onboarding.fenetre().detruire();
    }

    ui::ContexteParametres ctx;
    ctx.plate = plate.get();
    ctx.config = plate->config_dir() / "config.json";
    ctx.quitter = [] {};
    ctx.url_produit = [] { return std::string(); };
    // Declared before `fenetre`, hence destroyed after it.
    app::SuiviFils travaux;
    ctx.ia = app::services_ia(travaux);
    ui::FenetreParametres fenetre(tk, ctx);
    using Onglet = ui::FenetreParametres::Onglet;
    for (const auto& [onglet, nom] : {std::pair{Onglet::general, "general"},
                                      {Onglet::langue, "langue"},
                                      {Onglet::ia, "ia"},
                                      {Onglet::apropos, "apropos"}}) {
        fenetre.selectionner(onglet);
        // The same window serves for each tab; `Onglet::ia`, for example, gives parametres-ia.png.
        ok &= capturer(tk, fenetre.fenetre(), sortie / ("parametres-" + std::string(nom) + ".png"));
    }
    fs::remove_all(maison);
    // 0 means that all five pictures, the assistant and four tabs, were grabbed.
    return ok ? 0 : 1;
}
