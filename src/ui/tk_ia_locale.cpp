#include "ui/tk_ia_locale.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "i18n/erreurs.h"
#include "i18n/traduction.h"
#include "platform/network/telechargement.h"
#include "platform/system/journal.h"
#include "ui/couleurs.h"
#include "ui/tailles.h"
#include "ui/tk/poste.h"

namespace qova::ui {
namespace {

constexpr int LARGEUR = 460;
constexpr std::uint64_t MIO = 1024 * 1024;

auto log() {
    return platform::journal("pinlet.ia_locale");
}

// The dialog's state, on the user-interface thread. The window keeps it while it exists, the
// worker until its posted outcome has run; the worker only reads `annule`.
struct Dialogue {
    tk::Interpreteur& tk;
    tk::Widget parent;
    tk::Widget fenetre, statut, barre, installer;
    std::atomic<bool> annule = false;
    bool fini = false;
    bool conclu = false;  // the outcome closes the window itself
    std::function<void(bool)> apres;

    Dialogue(const tk::Widget& p, std::function<void(bool)> a)
        : tk(p.interpreteur()), parent(p), apres(std::move(a)) {}

    void terminer(bool installe) {
        if (fini) return;
        fini = true;
        auto suite = std::move(apres);
        suite(installe);
    }
    // Later, the close button, or the parent going away: the window is gone, the worker stops
    // at its next block.
    void ferme() {
        annule = true;
        if (!conclu) terminer(false);
    }
    // The box goes over the parent, or over the root once the parent is gone.
    void boite(const char* icone, const std::string& message) {
        tk.essayer({"tk_messageBox", "-parent", parent.existe() ? parent.chemin() : ".", "-icon",
                    icone, "-title", i18n::t("ialoc.titre"), "-message", message});
    }
};

// "9 h 38 min", "25 min".
std::string duree_lisible(std::chrono::seconds duree) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duree).count();
    if (minutes < 60) return std::to_string(minutes) + " min";
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

void construire(const std::shared_ptr<Dialogue>& d, const OffreIALocale& o) {
    d->fenetre = d->parent.enfant("toplevel");
    const std::string& chemin = d->fenetre.chemin();
    d->tk.eval({"wm", "title", chemin, i18n::t("ialoc.titre")});
    d->tk.eval({"wm", "resizable", chemin, 0, 0});
    auto cadre = d->fenetre.enfant("frame");
    cadre.pack({{"-padx", 16}, {"-pady", 16}});
    const auto titre = tk::creer_police(d->tk, {{"-size", 12}, {"-weight", "bold"}});
    cadre.enfant("label", {{"-text", i18n::t("ialoc.titre")}, {"-font", titre}})
        .pack({{"-anchor", "w"}});
    cadre.enfant("label", {{"-text", i18n::t("ialoc.intro")}, {"-fg", GRIS}})
        .pack({{"-anchor", "w"}, {"-pady", "4 10"}});
    const std::vector<std::string> lignes = {
        i18n::t("ialoc.modele", {{"modele", o.modele}}),
        i18n::t("ialoc.telechargement", {{"taille", taille_go(o.taille_go)}}),
        i18n::t("ialoc.delai", {{"duree", duree_lisible(o.delai)}}),
        i18n::t("ialoc.ram", {{"ram", taille_go(o.ram_go)}}),
        i18n::t("ialoc.disque", {{"disque", taille_go(o.disque_go)}}),
        i18n::t("ialoc.licence", {{"licence", o.licence}, {"moteur", o.moteur}}),
        i18n::t("ialoc.source", {{"source", o.source}}),
    };
    for (const auto& ligne : lignes)
        cadre.enfant("label", {{"-text", ligne}, {"-wraplength", LARGEUR}, {"-justify", "left"}})
            .pack({{"-anchor", "w"}});
    d->statut = cadre.enfant("label", {{"-text", ""}, {"-fg", GRIS}});
    d->statut.pack({{"-anchor", "w"}, {"-pady", "10 0"}});
    d->barre = cadre.enfant("ttk::progressbar",
                            {{"-length", LARGEUR}, {"-maximum", 100}, {"-mode", "determinate"}});
    d->barre.pack({{"-pady", 6}});
    auto boutons = cadre.enfant("frame");
    boutons.pack({{"-fill", "x"}});
    d->installer = boutons.enfant("ttk::button", {{"-text", i18n::t("ialoc.installer")}});
    d->installer.pack({{"-side", "right"}});
    auto plus_tard = boutons.enfant("ttk::button", {{"-text", i18n::t("ialoc.plus_tard")}});
    plus_tard.pack({{"-side", "right"}, {"-padx", "0 6"}});

    const auto fermer = d->tk.commande(
        [fenetre = d->fenetre](const std::vector<std::string>&) { fenetre.detruire(); }, chemin);
    plus_tard.configurer({{"-command", fermer}});
    d->tk.eval({"wm", "protocol", chemin, "WM_DELETE_WINDOW", fermer});
    d->tk.eval({"bind", chemin, "<Escape>", fermer});
}

// The step's progress, shown if the window is still there.
void montrer(const std::shared_ptr<Dialogue>& d, const std::string& etape, std::uint64_t lu,
             std::uint64_t total) {
    if (d->fini || !d->fenetre.existe()) return;
    d->barre.configurer({{"-value", pourcent(lu, total)}});
    d->statut.configurer(
        {{"-text", i18n::t("ialoc.etape", {{"etape", etape},
                                           {"lu", static_cast<long long>(lu / MIO)},
                                           {"total", static_cast<long long>(total / MIO)}})}});
}

void conclure(const std::shared_ptr<Dialogue>& d, std::exception_ptr erreur) {
    if (d->fini) return;
    d->conclu = true;
    d->fenetre.detruire();
    if (!erreur) {
        log()->info("ia locale : installée");
        d->boite("info", i18n::t("ialoc.installee"));
        d->terminer(true);
        return;
    }
    try {
        std::rethrow_exception(erreur);
    } catch (const platform::Interruption&) {
        log()->info("ia locale : annulée");
    } catch (const std::exception& e) {
        platform::journaliser_exception(*log(), spdlog::level::err, "ia locale : échec");
        d->boite("error", i18n::t("ialoc.echec", {{"raison", i18n::texte_erreur(e)}}));
    }
    d->terminer(false);
}

void lancer(const std::shared_ptr<Dialogue>& d, InstallationIA installation,
            const LanceurInstallation& lanceur) {
    d->installer.configurer({{"-state", "disabled"}});
    auto poste = d->tk.poste();
    lanceur([d, poste, installation = std::move(installation)] {
        log()->info("ia locale : installation demandée");
        std::exception_ptr erreur;
        try {
            installation(
                [&](const std::string& etape, std::uint64_t lu, std::uint64_t total) {
                    poste->poster([d, etape, lu, total] { montrer(d, etape, lu, total); });
                },
                [&] { return d->annule.load(); });
        } catch (...) {
            erreur = std::current_exception();
        }
        // Refused once the loop has ended: nobody is left to tell.
        poste->poster([d, erreur] { conclure(d, erreur); });
    });
}

}  // namespace

int pourcent(std::uint64_t lu, std::uint64_t total) {
    if (total == 0) return 0;
    const auto p = static_cast<unsigned __int128>(lu) * 100 / total;
    return static_cast<int>(std::min<unsigned __int128>(p, 100));
}

void proposer_ia_locale(const tk::Widget& parent, const OffreIALocale& offre,
                        InstallationIA installation, LanceurInstallation lanceur,
                        std::function<void(bool)> apres) {
    auto d = std::make_shared<Dialogue>(parent, std::move(apres));
    construire(d, offre);
    // Over the window it was opened from, whichever it is, and wholly on the screen.
    d->tk.eval({"::tk::PlaceWindow", d->fenetre.chemin(), "widget", parent.chemin()});
    // Held for the window by its <Destroy> binding. That binding belongs to the parent: Tk
    // deletes a window's own commands before its bindings run. It lets go of the dialog when
    // the window goes, by any way: later, closed, the outcome, or the parent destroyed.
    auto garde = std::make_shared<std::shared_ptr<Dialogue>>(d);
    d->tk.eval({"bind", d->fenetre.chemin(), "<Destroy>",
                d->tk.script_liaison(
                    [garde, chemin = d->fenetre.chemin()](const tk::Evenement& e) {
                        if (e.widget != chemin || !*garde) return;
                        const auto dd = std::exchange(*garde, nullptr);
                        dd->ferme();
                    },
                    parent.chemin())});
    std::weak_ptr<Dialogue> faible = d;
    d->installer.configurer(
        {{"-command", d->tk.commande(
                          [faible, installation, lanceur](const std::vector<std::string>&) {
                              if (auto dd = faible.lock()) lancer(dd, installation, lanceur);
                          },
                          d->fenetre.chemin())}});
}

}  // namespace qova::ui
