/*
 * Asks for consent, then runs a download on a worker thread while a small window follows it. The
 * worker changes no widget itself: progress and outcome are posted as closures that run on the
 * user-interface thread. In the other direction, the cancel button sets a shared atomic flag that
 * the download polls. A refusal calls `apres` at once; otherwise the closing step calls it last.
 */
#include "ui/module_vocal.h"

#include <atomic>
#include <memory>

#include "core/branding.h"
#include "i18n/traduction.h"
#include "platform/system/journal.h"
#include "ui/tk/poste.h"
#include "ui/tk_ia_locale.h"

namespace qova::ui {
namespace {

constexpr int TAILLE_MO = 41;

auto log() {
    return platform::journal("pinlet.dictee");
}

std::string titre() {
    return i18n::t("modele.titre", {{"app", std::string(core::PRODUCT_NAME)}});
}

// The progress window: a line, a bar and the cancel button, which only raises the flag.
struct Progres {
    tk::Widget fenetre, ligne, barre;
};

// The button's command and the worker each hold the flag through a shared_ptr, so neither depends
// on the other's lifetime. Cancelling does not close the window: it stays until the worker has
// noticed the flag and its outcome is handled.
Progres ouvrir_progres(const tk::Widget& parent, std::shared_ptr<std::atomic<bool>> annule) {
    tk::Interpreteur& tcl = parent.interpreteur();
    tk::Widget racine(tcl, ".");
    tk::Widget fenetre = racine.enfant("toplevel");
    tcl.eval({"wm", "title", fenetre.chemin(),
              i18n::t("modele.fenetre", {{"app", std::string(core::PRODUCT_NAME)}})});
    tcl.eval({"wm", "resizable", fenetre.chemin(), 0, 0});
    tcl.eval({"wm", "transient", fenetre.chemin(), parent.chemin()});
    const tk::Widget cadre = fenetre.enfant("ttk::frame", {{"-padding", 14}});
    cadre.pack({{"-fill", "both"}, {"-expand", 1}});
    const tk::Widget ligne =
        cadre.enfant("ttk::label", {{"-text", i18n::t("modele.en_cours")}, {"-anchor", "w"}});
    ligne.pack({{"-fill", "x"}});
    const tk::Widget barre = cadre.enfant(
        "ttk::progressbar", {{"-length", 360}, {"-maximum", 100}, {"-mode", "determinate"}});
    barre.pack({{"-pady", 8}});
    const tk::Widget bouton = cadre.enfant(
        "ttk::button",
        {{"-text", i18n::t("modele.annuler")},
         {"-command", tcl.commande([annule](const auto&) { *annule = true; }, fenetre.chemin())}});
    bouton.pack({{"-anchor", "e"}});
    return {fenetre, ligne, barre};
}

void mettre_a_jour(const Progres& p, std::uint64_t lu, std::uint64_t total) {
    if (!p.fenetre.existe()) return;  // closed by the user: the download goes on
    p.barre.configurer({{"-value", pourcent(lu, total)}});
    // Bytes become whole units of 1048576, rounded down: 5000000 bytes read show as 4.
    p.ligne.configurer({{"-text", i18n::t("modele.progression",
                                          {{"lu", static_cast<long long>(lu / 1048576)},
                                           {"total", static_cast<long long>(total / 1048576)}})}});
}

void conclure(const tk::Widget& parent, const Progres& p, const IssueModele& issue,
              const std::function<void(bool)>& apres) {
    switch (issue.genre) {
        case IssueModele::Genre::installe:
            log()->info("module vocal : installé");
            break;
        case IssueModele::Genre::annule:
            log()->info("module vocal : annulé");
            break;
        case IssueModele::Genre::echec:
            log()->error("module vocal : échec : {}", issue.raison);
            break;
    }
    // The progress window goes before the error box opens, and may already have been closed by the
    // user. The box waits for its answer, so `apres` runs only once the user has seen the failure.
    if (p.fenetre.existe()) p.fenetre.detruire();
    if (issue.genre == IssueModele::Genre::echec)
        parent.interpreteur().essayer({"tk_messageBox", "-parent", parent.chemin(), "-type", "ok",
                                       "-icon", "error", "-title", titre(), "-message",
                                       i18n::t("modele.echec", {{"raison", issue.raison}})});
    apres(issue.genre == IssueModele::Genre::installe);
}

}  // namespace

void proposer_module_vocal(const tk::Widget& parent, bool empreinte_epinglee, TravailModele travail,
                           LancerFil lancer, std::function<void(bool)> apres) {
    tk::Interpreteur& tcl = parent.interpreteur();
    std::string question = i18n::t("modele.question", {{"taille", TAILLE_MO}});
    if (!empreinte_epinglee) question += "\n\n" + i18n::t("modele.sans_empreinte");
    // A question that could not be shown counts as a refusal.
    const std::string reponse =
        tcl.essayer({"tk_messageBox", "-parent", parent.chemin(), "-type", "yesno", "-icon",
                     "question", "-title", titre(), "-message", question})
            .value_or("no");
    // Nothing touches the network without consent.
    if (reponse != "yes") {
        apres(false);
        return;
    }
    auto annule = std::make_shared<std::atomic<bool>>(false);
    const Progres progres = ouvrir_progres(parent, annule);
    // Taken here so that the worker holds a share of its own and does not go through the
    // interpreter to post.
    std::shared_ptr<tk::Poste> poste = tcl.poste();
    // Everything is captured by copy: this function returns while the worker may still be running,
    // and a reference to one of its locals would dangle.
    lancer("module-vocal", [=] {
        log()->info("module vocal : téléchargement demandé");
        const IssueModele issue = travail(
            [poste, progres](std::uint64_t lu, std::uint64_t total) {
                // The numbers are copied into each message, which runs later. One that arrives
                // after the window is gone finds it missing and does nothing.
                poste->poster([progres, lu, total] { mettre_a_jour(progres, lu, total); });
            },
            [annule] { return annule->load(); });
        poste->poster([parent, progres, issue, apres] { conclure(parent, progres, issue, apres); });
    });
}

}  // namespace qova::ui
