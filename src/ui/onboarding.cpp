/*
 * Leads the user through a sequence of screens and applies the choices at the end. One window
 * keeps its row of buttons, while its body is emptied and built again at each move from the
 * result, where the radio buttons and the startup box store their choices. The language is the
 * exception: it is saved and applied as soon as it is picked. Once the end flag is set, moves and
 * delayed redraws do nothing. Finishing saves the configuration, sets the automatic start,
 * destroys the window, then launches the installations and reports the result.
 */
#include "ui/onboarding.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "core/branding.h"
#include "core/fournisseurs_ia.h"
#include "core/texte.h"
#include "i18n/langues.h"
#include "i18n/traduction.h"
#include "platform/files/config.h"
#include "platform/system/base.h"
#include "platform/system/journal.h"
#include "ui/parametres.h"

namespace qova::ui {
namespace {

// Follows the list of screens by itself, but a name added there also needs its branch in
// `_montrer`, or its screen stays blank.
constexpr int NB_ECRANS = static_cast<int>(std::size(Onboarding::ECRANS));
constexpr int LARGEUR_TEXTE = 440;

// The assistant asks the address of a server the user gives; the local AI's is its own.
bool demande_adresse(const core::FournisseurConnu& f) {
    return f.avec_adresse && f.code != core::IA_LOCALE;
}

}  // namespace

Onboarding::Onboarding(tk::Interpreteur& racine, ContexteOnboarding contexte)
    : tk_(racine), ctx_(std::move(contexte)) {
    resultat_.langue = i18n::langue_courante();
    // Finishing writes this box's state: it starts from the system's, so an entry the user
    // already has is never removed by someone who only clicked through.
    resultat_.autostart = ctx_.plate->demarrage_auto_actif();
    police_titre_ = police_defaut(tk_, 13, true);
    // Given a value before anything reads it: `fermer` reads it even when the box was never
    // ticked, and reading an unset Tcl variable is an error.
    tk_.eval({"set", _variable("ne_plus"), "0"});

    fenetre_ = tk::Widget(tk_, ".").enfant("toplevel");
    tk_.eval({"wm", "resizable", fenetre_.chemin(), 0, 0});
    // Replaces Tk's default of destroying the window, so that closing it is also either a
    // postponement or a proper end.
    tk_.eval(
        {"wm", "protocol", fenetre_.chemin(), "WM_DELETE_WINDOW", _commande([this] { fermer(); })});
    auto cadre = fenetre_.enfant("ttk::frame", {{"-padding", 18}});
    cadre.pack({{"-fill", "both"}, {"-expand", 1}});
    corps_ = cadre.enfant("ttk::frame");
    corps_.pack({{"-fill", "both"}, {"-expand", 1}});
    auto boutons = cadre.enfant("ttk::frame");
    boutons.pack({{"-fill", "x"}, {"-pady", "14 0"}});
    precedent_ = boutons.enfant("ttk::button", {{"-command", _commande([this] { precedent(); })}});
    precedent_.pack({{"-side", "left"}});
    suivant_ = boutons.enfant("ttk::button", {{"-command", _commande([this] { suivant(); })}});
    suivant_.pack({{"-side", "right"}});
    ne_plus_demander_ = boutons.enfant("ttk::checkbutton", {{"-variable", _variable("ne_plus")}});
    ne_plus_demander_.pack({{"-side", "left"}, {"-padx", 12}});
    // Last, because it labels the three buttons created above.
    _montrer();
}

Onboarding::~Onboarding() = default;

// The names are fixed and global, so widgets and methods reach the same value by name alone. This
// supposes one assistant at a time in an interpreter.
std::string Onboarding::_variable(const std::string& nom) const {
    return "::qova_onboarding_" + nom;
}

// Drops the arguments Tcl passes, which none of the actions needs. The command is registered with
// the window's path, so `fenetre_` has to exist before the first call.
std::string Onboarding::_commande(std::function<void()> action) const {
    return tk_.commande([action = std::move(action)](const std::vector<std::string>&) { action(); },
                        fenetre_.chemin());
}

void Onboarding::suivant() {
    if (termine_) return;
    // On the last screen the same button finishes, which keeps `index_` below NB_ECRANS.
    if (index_ == NB_ECRANS - 1) return terminer();
    ++index_;
    _montrer();
}

void Onboarding::precedent() {
    // The button is disabled on the first screen; this test holds the lower bound for any other
    // caller.
    if (termine_ || index_ == 0) return;
    --index_;
    _montrer();
}

// Every screen is built from the result, so going back shows the choices already made; the
// buttons and the title are labelled again, the language may just have changed.
void Onboarding::_montrer() {
    // Only the body is emptied, the button row lies outside it. `aide_ia_` and `adresse_` then
    // name destroyed widgets until the AI screen is built again, so only that screen's code may
    // use them.
    for (const auto& enfant : corps_.enfants()) enfant.detruire();
    const std::string ecran = ECRANS[index_];
    if (ecran == "langue") _ecran_langue();
    if (ecran == "voix") _ecran_voix();
    if (ecran == "ia") _ecran_ia();
    if (ecran == "demarrage") _ecran_demarrage();
    if (ecran == "fin") {
        _titre(i18n::t("onb.fin"));
        _info(i18n::t("onb.fin_info"), "");
    }
    precedent_.configurer(
        {{"-text", i18n::t("onb.precedent")}, {"-state", index_ > 0 ? "normal" : "disabled"}});
    suivant_.configurer(
        {{"-text", ecran == "fin" ? i18n::t("onb.terminer") : i18n::t("onb.suivant")}});
    ne_plus_demander_.configurer({{"-text", i18n::t("onb.ne_plus_demander")}});
    tk_.eval({"wm", "title", fenetre_.chemin(), i18n::t("onb.titre")});
}

tk::Widget Onboarding::_titre(const std::string& texte) {
    auto l = corps_.enfant("ttk::label", {{"-text", texte}, {"-font", police_titre_}});
    l.pack({{"-anchor", "w"}, {"-pady", "0 10"}});
    return l;
}

tk::Widget Onboarding::_info(const std::string& texte, const char* couleur) {
    tk::Options options{{"-text", texte}, {"-wraplength", LARGEUR_TEXTE}, {"-justify", "left"}};
    // Without a colour the option is left out and the theme's own applies. `couleur` is
    // dereferenced, so it must not be null.
    if (*couleur) options.emplace_back("-foreground", couleur);
    auto l = corps_.enfant("ttk::label", options);
    l.pack({{"-anchor", "w"}});
    return l;
}

// Buttons given the same variable form one group: Tk stores `valeur` in it on a click, then runs
// `choix`. The caller sets the variable beforehand, so that the current choice shows as selected.
tk::Widget Onboarding::_radio(const std::string& texte, const std::string& variable,
                              const std::string& valeur, std::function<void()> choix) {
    auto r = corps_.enfant("ttk::radiobutton", {{"-text", texte},
                                                {"-variable", variable},
                                                {"-value", valeur},
                                                {"-command", _commande(std::move(choix))}});
    r.pack({{"-anchor", "w"}, {"-pady", 2}});
    return r;
}

void Onboarding::_ecran_langue() {
    _titre(i18n::t("onb.bienvenue"));
    _info(i18n::t("onb.langue"), "");
    const auto variable = _variable("langue");
    tk_.eval({"set", variable, resultat_.langue});
    for (const auto& l : i18n::LANGUES) {
        const std::string code(l.code);
        _radio(std::string(l.nom), variable, code, [this, code] { _choisir_langue(code); });
    }
}

// Saved at once and applied at once: the memo speaks the new language before the user goes on.
void Onboarding::_choisir_langue(const std::string& code) {
    resultat_.langue = code;
    // A failed save does not stop the change: the new language still applies to this session, and
    // `terminer` writes it again.
    try {
        platform::Config::modifier(ctx_.config, [&](core::Changements& c) { c.langue(code); });
    } catch (const std::exception& erreur) {
        platform::journal("pinlet")->error("assistant : langue non enregistrée : {}",
                                           erreur.what());
    }
    i18n::definir_langue(code);
    // Not from inside the radio button's command: the button goes with the screen.
    tk_.apres(0, [this, fenetre = fenetre_] {
        // Tested when the timer fires, since the user may have finished or closed the window in
        // between.
        if (!termine_ && fenetre.existe()) _montrer();
    });
}

void Onboarding::_ecran_voix() {
    _titre(i18n::t("onb.voix"));
    _info(i18n::t("onb.voix_info"), GRIS);
    const auto variable = _variable("voix");
    tk_.eval({"set", variable, resultat_.voix ? "oui" : "non"});
    // Packing a second time replaces the padding set by `_radio`: 8 pixels above and 2 below, to
    // set the group apart from the text.
    _radio(i18n::t("onb.voix_oui"), variable, "oui", [this] {
        resultat_.voix = true;
    }).pack({{"-anchor", "w"}, {"-pady", "8 2"}});
    _radio(i18n::t("onb.voix_plus_tard"), variable, "non", [this] { resultat_.voix = false; });
}

void Onboarding::_ecran_ia() {
    _titre(i18n::t("onb.ia"));
    const auto variable = _variable("ia");
    tk_.eval({"set", variable, resultat_.ia});
    // Pointers are sorted rather than the entries, so the shared table keeps its own order.
    std::vector<const core::FournisseurConnu*> choix;
    for (const auto& f : core::FOURNISSEURS) choix.push_back(&f);
    std::ranges::sort(choix, {}, &core::FournisseurConnu::rang_assistant);
    for (const auto* f : choix)
        _radio(i18n::t(f->libelle_assistant), variable, std::string(f->code),
               [this, code = std::string(f->code)] {
                   resultat_.ia = code;
                   _maj_ia();
               });
    aide_ia_ = _info("", GRIS);
    aide_ia_.pack({{"-anchor", "w"}, {"-pady", "8 0"}});
    // Built on each visit but not packed here: `_maj_ia` decides whether the row shows.
    adresse_ = corps_.enfant("ttk::frame");
    adresse_.enfant("ttk::label", {{"-text", i18n::t("ia.url")}}).pack({{"-side", "left"}});
    const auto champ = _variable("adresse");
    tk_.eval({"set", champ, resultat_.adresse});
    adresse_.enfant("ttk::entry", {{"-width", 36}, {"-textvariable", champ}})
        .pack({{"-side", "left"}, {"-padx", "6 0"}});
    _info(i18n::t("onb.ia_info"), GRIS).pack({{"-anchor", "w"}, {"-pady", "4 0"}});
    // Called once both the help line and the address row exist, to match them to the choice
    // already in the result.
    _maj_ia();
}

void Onboarding::_maj_ia() {
    // `resultat_.ia` has to be a listed code, because the result of the lookup is dereferenced
    // directly. The radio buttons store only such codes.
    const auto& f = *core::fournisseur_connu(resultat_.ia);
    aide_ia_.configurer({{"-text", i18n::t(f.aide, {{"app", std::string(core::PRODUCT_NAME)}})}});
    // By the time a choice changes, the note below is already packed. Without -after the address
    // row would land under that note instead of right below the help line.
    if (demande_adresse(f))
        adresse_.pack({{"-anchor", "w"}, {"-pady", "6 0"}, {"-after", aide_ia_.chemin()}});
    else
        adresse_.pack_oublier();
}

void Onboarding::_ecran_demarrage() {
    _titre(i18n::t("onb.demarrage_titre"));
    const auto variable = _variable("autostart");
    tk_.eval({"set", variable, resultat_.autostart ? "1" : "0"});
    corps_
        .enfant("ttk::checkbutton", {{"-text", i18n::t("onb.demarrage")},
                                     {"-variable", variable},
                                     {"-command", _commande([this, variable] {
                                          // Tk updates the variable before it runs the command, so
                                          // this reads the new state; "1" is the value a ticked
                                          // box stores by default.
                                          resultat_.autostart = tk_.eval({"set", variable}) == "1";
                                      })}})
        .pack({{"-anchor", "w"}});
}

void Onboarding::fermer() {
    if (termine_) return;
    // With the box ticked, closing counts as finishing: the choices made so far are saved and the
    // assistant is marked as done.
    if (tk_.eval({"set", _variable("ne_plus")}) == "1") return terminer();
    // Put off: nothing is decided, the assistant comes back at the next start.
    termine_ = true;
    platform::journal("pinlet")->info("assistant : remis au prochain démarrage");
    fenetre_.detruire();
}

void Onboarding::terminer() {
    if (termine_) return;
    // Set before any work, so that a second call, or a redraw still waiting, finds the assistant
    // already over.
    termine_ = true;
    auto log = platform::journal("pinlet");
    // The variable is first set by the AI screen. When the user ends before reaching it, the read
    // gives nothing and the result keeps its address.
    if (const auto adresse = tk_.essayer({"set", _variable("adresse")}))
        resultat_.adresse = core::sans_blancs(*adresse);
    // The local AI's section is written by its installation, once it succeeded. A server
    // without its address would be a provider that cannot answer.
    const auto& f = *core::fournisseur_connu(resultat_.ia);
    // A server chosen with a blank address therefore leaves the provider unwritten, while the
    // language and the end of the assistant are still saved.
    const bool avec_ia = f.code != core::AUCUNE_IA && f.code != core::IA_LOCALE &&
                         (!demande_adresse(f) || !resultat_.adresse.empty());
    // A failed save is logged and the sequence still ends: the user is not left with a window
    // that cannot be closed.
    try {
        // The language, the done mark and the provider go into one modification rather than three
        // separate saves.
        platform::Config::modifier(ctx_.config, [&](core::Changements& c) {
            c.langue(resultat_.langue);
            c.onboarding_fait();
            if (!avec_ia) return;
            c.fournisseur_principal(
                f.code, std::nullopt,
                demande_adresse(f) ? std::optional(resultat_.adresse) : std::nullopt);
        });
    } catch (const std::exception& erreur) {
        log->error("assistant : configuration non enregistrée : {}", erreur.what());
    }
    // Has its own try block, so a configuration that could not be saved does not prevent this
    // change. The call is made for false too, which asks for the automatic start to be off.
    try {
        ctx_.plate->activer_demarrage_auto(resultat_.autostart, ctx_.commande_lancement);
    } catch (const std::exception& erreur) {
        log->warn("assistant : démarrage automatique non modifié : {}", erreur.what());
    }
    // The assistant leaves the screen before the installations can open windows of their own.
    // `fin` comes last and nothing of this object is used after it; downloads may still be running
    // then, as they report through callbacks.
    fenetre_.detruire();
    _installations();
    if (ctx_.fin) ctx_.fin(resultat_);
}

// One after the other, so that the two downloads never run at the same time.
void Onboarding::_installations() {
    const bool ia_locale = resultat_.ia == core::IA_LOCALE;
    // Captures copies of the installer and the flag instead of `this`, so it still works if the
    // assistant no longer exists when the voice download ends. Its bool is ignored: the local AI
    // is installed even when the voice module was refused or failed.
    auto ensuite = [installer = ctx_.installer_ia_locale, ia_locale](bool) {
        if (ia_locale && installer) installer([](bool) {});
    };
    // When there is no voice download to wait for, the next step is called directly, so the local
    // AI has a single starting point in both cases.
    if (resultat_.voix && ctx_.telecharger_voix)
        ctx_.telecharger_voix(ensuite);
    else
        ensuite(false);
}

}  // namespace qova::ui
