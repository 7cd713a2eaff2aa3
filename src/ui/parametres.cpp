// The settings window's frame and its General, Language and About tabs.
#include "ui/parametres.h"

#include "core/branding.h"
#include "i18n/langues.h"
#include "i18n/traduction.h"
#include "platform/files/config.h"
#include "platform/secrets/secrets.h"
#include "platform/system/base.h"
#include "ui/couleurs.h"
#include "ui/formulaire.h"
#include "ui/parametres_dictee.h"

namespace qova::ui {
namespace {

// Lower bound for the reappearance minutes at saving time; it matches the spinbox's own `-from` of
// 1, so the two change together.
constexpr int REAPPARITION_MIN = 1;

std::string app() {
    return std::string(core::PRODUCT_NAME);
}

}  // namespace

// The name encodes size and style, so equal requests share one font: size 10 underlined gives
// "QovaDefaut10s", size 12 bold gives "QovaDefaut12g".
std::string police_defaut(tk::Interpreteur& tk, int taille, bool gras, bool souligne) {
    const std::string nom =
        "QovaDefaut" + std::to_string(taille) + (gras ? "g" : "") + (souligne ? "s" : "");
    // Tk raises an error when a named font is created twice, hence the search before the creation.
    for (const auto& existante : tk::elements(tk, tk.eval({"font", "names"})))
        if (existante == nom) return nom;
    tk.eval({"font", "create", nom, "-family",
             tk.eval({"font", "actual", "TkDefaultFont", "-family"}), "-size", taille, "-weight",
             gras ? "bold" : "normal", "-underline", souligne ? 1 : 0});
    return nom;
}

tk::Widget lien(const tk::Widget& parent, const std::string& texte, const std::string& url,
                const std::function<bool(const std::string&)>& ouvrir,
                const tk::Options& placement) {
    auto l = parent.enfant("ttk::label",
                           {{"-text", texte},
                            {"-foreground", LIEN},
                            {"-font", police_defaut(parent.interpreteur(), 10, false, true)},
                            {"-cursor", "hand2"}});
    // `ouvrir` and `url` are captured by value: the click comes long after the caller's references
    // may have ended. Without an opener the click does nothing.
    l.lier("<Button-1>", [ouvrir, url](const tk::Evenement&) {
        if (ouvrir) ouvrir(url);
    });
    l.pack(placement);
    return l;
}

// `coffre_` is initialised through `ctx_`, not `contexte`, which has been moved from by then; this
// relies on `ctx_` being declared before `coffre_`. `plate` must not be null.
FenetreParametres::FenetreParametres(tk::Interpreteur& racine, ContexteParametres contexte)
    : tk_(racine), ctx_(std::move(contexte)), coffre_(ctx_.plate->secret_store_choisi()) {
    _construire();
}

// No copy is kept: each call loads the file again, so a rebuilt tab shows what is stored at that
// moment.
core::Reglages FenetreParametres::_lire_reglages() const {
    return platform::Config::charger(ctx_.config).reglages();
}

FenetreParametres::~FenetreParametres() {
    // Clearing the value matters as well as releasing the pointer: if a shared copy of the flag is
    // still held elsewhere, `lock()` succeeds, and the false value is what stops the late
    // callback.
    if (vivant_) *vivant_ = false;
}

// The object can outlive its toplevel, since Escape destroys the Tk window and leaves this object
// in place.
bool FenetreParametres::existe() const {
    return fenetre_.existe();
}

void FenetreParametres::lever() {
    // Deiconify comes first because raising does not bring back a minimised window; `-force` takes
    // the focus even when another application holds it.
    tk_.essayer({"wm", "deiconify", fenetre_.chemin()});
    tk_.essayer({"raise", fenetre_.chemin()});
    tk_.essayer({"focus", "-force", fenetre_.chemin()});
}

void FenetreParametres::selectionner(Onglet onglet) {
    // Looked up with `find`, because `operator[]` would add an empty widget for a missing tab,
    // such as Dictation when the context has none.
    auto cadre = cadres_.find(onglet);
    if (cadre != cadres_.end()) onglets_.appel({"select", cadre->second.chemin()});
}

std::string FenetreParametres::_variable(const std::string& nom) const {
    // In the second build, "autostart" becomes "::qova_parametres_2_autostart". The leading "::"
    // makes the name global, so widgets and commands reach the same variable from any Tcl scope.
    return "::qova_parametres_" + std::to_string(generation_) + "_" + nom;
}

std::string FenetreParametres::_lire(const std::string& variable) const {
    // A variable that cannot be read gives an empty string, which the checkbox readers take as
    // unticked since they compare with "1".
    return tk_.essayer({"set", variable}).value_or("");
}

void FenetreParametres::_ecrire(const std::string& variable, const std::string& valeur) const {
    tk_.eval({"set", variable, valeur});
}

std::string FenetreParametres::_commande(std::function<void()> action) const {
    // Tcl's arguments are dropped. The command is tied to the current `fenetre_`, so the toplevel
    // must exist before a widget asks for one.
    return tk_.commande([action = std::move(action)](const std::vector<std::string>&) { action(); },
                        fenetre_.chemin());
}

// Serves both the first build and each rebuild. The order matters: the flag and the generation are
// renewed first, then the toplevel is made, because the tabs' variables, commands and callbacks
// depend on all three. An earlier toplevel is not destroyed here; `_recharger_fenetre` does that.
void FenetreParametres::_construire() {
    if (vivant_) *vivant_ = false;
    vivant_ = std::make_shared<bool>(true);
    // Numbered across windows: a new window never finds what an earlier one left in its fields.
    static int generations = 0;
    generation_ = ++generations;
    // Handles from the previous build are dropped, so a field this build does not create cannot
    // still point at an old widget.
    champs_ = {};
    cadres_.clear();
    fenetre_ = tk::Widget(tk_, ".").enfant("toplevel");
    tk_.eval({"wm", "title", fenetre_.chemin(), i18n::t("param.titre", {{"app", app()}})});
    tk_.eval({"wm", "resizable", fenetre_.chemin(), 0, 0});
    // Escape closes the window as its close button does; later, not from inside the binding.
    fenetre_.lier("<Escape>", [this, vivant = std::weak_ptr<bool>(vivant_)](const tk::Evenement&) {
        tk_.apres(0, [this, vivant] {
            // Both tests come before `fenetre_` is touched: by the time the timer fires, the
            // object may be gone or the window rebuilt.
            if (auto v = vivant.lock(); v && *v) fenetre_.detruire();
        });
    });
    onglets_ = fenetre_.enfant("ttk::notebook");
    onglets_.pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", 8}, {"-pady", 8}});

    // The order of these calls is the order of the tabs, and `_recharger_fenetre` restores the
    // selection by position.
    _onglet_general(cadres_[Onglet::general] = _onglet(i18n::t("param.general")));
    _onglet_langue(cadres_[Onglet::langue] = _onglet(i18n::t("param.langue")));
    _onglet_ia(cadres_[Onglet::ia] = _onglet(i18n::t("param.ia")));
    // The old tab object goes before a new one is made, and `dictee()` returns null when the
    // context has no dictation.
    dictee_.reset();
    if (ctx_.dictee)
        dictee_ = std::make_unique<OngletDictee>(
            tk_, cadres_[Onglet::dictee] = _onglet(i18n::t("param.dictee")), fenetre_, ctx_,
            _variable("dictee_"), vivant_);
    _onglet_apropos(cadres_[Onglet::apropos] = _onglet(i18n::t("param.apropos")));
}

tk::Widget FenetreParametres::_onglet(const std::string& titre) {
    auto cadre = onglets_.enfant("ttk::frame", {{"-padding", 14}});
    onglets_.appel({"add", cadre.chemin(), "-text", titre});
    return cadre;
}

void FenetreParametres::_onglet_general(const tk::Widget& cadre) {
    const auto autostart = _variable("autostart");
    // The tick shows the system's real state, not a key of the configuration. The variable is set
    // before the checkbutton exists, as a ttk checkbutton linked to an unset variable shows a
    // third, undetermined state.
    _ecrire(autostart, ctx_.plate->demarrage_auto_actif() ? "1" : "0");
    champs_.autostart = cadre.enfant("ttk::checkbutton",
                                     {{"-text", i18n::t("param.autostart", {{"app", app()}})},
                                      {"-variable", autostart},
                                      {"-command", _commande([this] { _changer_autostart(); })}});
    champs_.autostart.pack({{"-anchor", "w"}});
    cadre
        .enfant("ttk::label", {{"-text", i18n::t("param.masquer_info")},
                               {"-foreground", GRIS},
                               {"-wraplength", 460},
                               {"-justify", "left"}})
        .pack({{"-anchor", "w"}, {"-pady", "10 0"}});

    auto rangee = cadre.enfant("ttk::frame");
    rangee.pack({{"-anchor", "w"}, {"-pady", "10 0"}});
    rangee.enfant("ttk::label", {{"-text", i18n::t("param.reapparition")}})
        .pack({{"-side", "left"}});
    const auto minutes = _variable("reapparition");
    _ecrire(minutes, std::to_string(_lire_reglages().ui.reapparition_minutes));
    // The bounds steer the arrows; Tk does not hold typed text to them, so `_sauver_general`
    // parses the text itself.
    champs_.reapparition = rangee.enfant(
        "ttk::spinbox", {{"-from", 1}, {"-to", 180}, {"-width", 4}, {"-textvariable", minutes}});
    champs_.reapparition.pack({{"-side", "left"}, {"-padx", 6}});
    rangee.enfant("ttk::label", {{"-text", i18n::t("param.minutes")}}).pack({{"-side", "left"}});

    _alertes_general(cadre);

    champs_.enregistrer_general =
        cadre.enfant("ttk::button", {{"-text", i18n::t("param.enregistrer")},
                                     {"-command", _commande([this] { _sauver_general(); })}});
    champs_.enregistrer_general.pack({{"-anchor", "e"}, {"-pady", "12 0"}});
    champs_.resultat_general = cadre.enfant("ttk::label", {{"-foreground", VERT}});
    champs_.resultat_general.pack({{"-anchor", "e"}});
    // The callback is copied into the command, so calling it does not go through this window.
    if (ctx_.quitter)
        cadre
            .enfant("ttk::button", {{"-text", i18n::t("param.quitter_app")},
                                    {"-command", _commande([q = ctx_.quitter] { q(); })}})
            .pack({{"-anchor", "w"}, {"-pady", "18 0"}});
}

// The desktop notification, the alarm sound and how late a reminder may still ring.
void FenetreParametres::_alertes_general(const tk::Widget& cadre) {
    const auto alertes = _lire_reglages().alertes;
    struct Case {
        const char* nom;
        std::string texte;
        tk::Widget* champ;
        bool coche;
    };
    // Each row pairs a variable name and label with the `champs_` member that receives the widget.
    // `_sauver_general` reads the variables back by these same names.
    for (const Case& c : {Case{"notification", i18n::t("param.notification"), &champs_.notification,
                               alertes.notification},
                          Case{"son", i18n::t("param.son"), &champs_.son, alertes.son}}) {
        const auto variable = _variable(c.nom);
        _ecrire(variable, c.coche ? "1" : "0");
        tk::Widget* champ = c.champ;
        *champ = cadre.enfant("ttk::checkbutton", {{"-text", c.texte}, {"-variable", variable}});
        champ->pack({{"-anchor", "w"}, {"-pady", "6 0"}});
    }
    auto rangee = cadre.enfant("ttk::frame");
    rangee.pack({{"-anchor", "w"}, {"-pady", "6 0"}});
    rangee.enfant("ttk::label", {{"-text", i18n::t("param.retard_max")}}).pack({{"-side", "left"}});
    const auto heures = _variable("retard_max");
    _ecrire(heures, std::to_string(alertes.retard_max_heures));
    champs_.retard_max = rangee.enfant(
        "ttk::spinbox", {{"-from", 0}, {"-to", 720}, {"-width", 4}, {"-textvariable", heures}});
    champs_.retard_max.pack({{"-side", "left"}, {"-padx", 6}});
    rangee.enfant("ttk::label", {{"-text", i18n::t("param.heures")}}).pack({{"-side", "left"}});
}

// A change the system refuses leaves the box showing the real state, and the error goes to the
// interface's error log.
void FenetreParametres::_changer_autostart() {
    const auto variable = _variable("autostart");
    try {
        // Tk flips the variable before it runs the command, so the value read here is the state
        // the user asks for.
        ctx_.plate->activer_demarrage_auto(_lire(variable) == "1", ctx_.commande_lancement);
    } catch (...) {
        // The state is asked of the system again rather than inverted, because a failed change may
        // have left either one.
        _ecrire(variable, ctx_.plate->demarrage_auto_actif() ? "1" : "0");
        throw;
    }
}

void FenetreParametres::_sauver_general() {
    // Checked before anything is written: a value that is no whole number stores nothing.
    const core::Reglages defaut;
    const int minutes = entier_formulaire(_lire(_variable("reapparition")),
                                          defaut.ui.reapparition_minutes, REAPPARITION_MIN);
    // Starts from the defaults, so a field added to `Alertes` must also be read here, or saving
    // would pass on its default instead of the user's choice.
    core::Reglages::Alertes alertes;
    alertes.notification = _lire(_variable("notification")) == "1";
    alertes.son = _lire(_variable("son")) == "1";
    // 0 keeps every late reminder.
    alertes.retard_max_heures = entier_formulaire(_lire(_variable("retard_max")), 0, 0);
    // Both changes go through one call, reached after both numbers have parsed: a bad hour count
    // also keeps the minutes from being written.
    platform::Config::modifier(ctx_.config, [&](core::Changements& c) {
        c.reapparition(minutes);
        c.alertes(alertes);
    });
    // The controller reloads after the write, so it finds the new values; the confirmation below
    // appears if nothing has thrown.
    if (ctx_.apres_sauvegarde) ctx_.apres_sauvegarde();
    champs_.resultat_general.configurer({{"-text", i18n::t("param.enregistre")}});
}

void FenetreParametres::_onglet_langue(const tk::Widget& cadre) {
    const auto langue = _variable("langue");
    // All the radio buttons share this variable, and the one whose `-value` equals the current
    // code appears selected.
    _ecrire(langue, i18n::langue_courante());
    for (const auto& l : i18n::LANGUES) {
        const std::string code(l.code);
        auto bouton = cadre.enfant(
            "ttk::radiobutton", {{"-text", std::string(l.nom)},
                                 {"-value", code},
                                 {"-variable", langue},
                                 {"-command", _commande([this, code] { _choisir_langue(code); })}});
        bouton.pack({{"-anchor", "w"}, {"-pady", 2}});
        champs_.langues[code] = bouton;
    }
    cadre.enfant("ttk::label", {{"-text", i18n::t("param.langue_info")}, {"-foreground", GRIS}})
        .pack({{"-anchor", "w"}, {"-pady", "10 0"}});
}

void FenetreParametres::_choisir_langue(const std::string& code) {
    // The choice applies at once, without a save button. The language is stored and made current
    // before the rebuild, because labels are translated as they are created.
    platform::Config::modifier(ctx_.config, [&](core::Changements& c) { c.langue(code); });
    i18n::definir_langue(code);
    if (ctx_.apres_sauvegarde) ctx_.apres_sauvegarde();
    // Not from inside the radio button's own command: the button goes with the old window.
    tk_.apres(0, [this, vivant = std::weak_ptr<bool>(vivant_)] {
        // If two choices are queued before the first timer fires, the first rebuild already uses
        // the latest language and clears the flag, so the second callback is dropped.
        if (auto v = vivant.lock(); v && *v) _recharger_fenetre();
    });
}

void FenetreParametres::_recharger_fenetre() {
    const std::string geometrie = tk_.eval({"wm", "geometry", fenetre_.chemin()});
    const std::string onglet = onglets_.appel({"index", "current"});
    // From "560x420+100+80" just "+100+80" is kept: the position is restored, while the size is
    // left to fit the new language's texts. A "-" also starts an offset, as in "560x420-10+80".
    const auto plus = geometrie.find_first_of("+-");
    // The old handle and the old variable pattern are taken now, since `_construire` replaces both
    // `fenetre_` and `generation_`.
    const auto ancienne = fenetre_;
    const auto variables = _variable("*");
    // The AI tab's state returns to its initial values, so that tab is built as in a new window.
    reglages_.clear();
    prov_precedent_ = "none";
    ordre_repli_.clear();
    _construire();
    onglets_.appel({"select", onglet});  // the user stays on the tab they were using
    if (plus != std::string::npos)
        tk_.eval({"wm", "geometry", fenetre_.chemin(), geometrie.substr(plus)});
    // The old toplevel goes once its replacement is in place, and before its variables are unset,
    // so no widget is still linked to them.
    ancienne.detruire();
    for (const auto& variable : tk::elements(tk_, tk_.eval({"info", "vars", variables})))
        tk_.essayer({"unset", variable});
}

void FenetreParametres::_onglet_apropos(const tk::Widget& cadre) {
    auto gauche = [](const tk::Widget& w, const char* pady = "0") {
        w.pack({{"-anchor", "w"}, {"-pady", pady}});
    };
    gauche(cadre.enfant("ttk::label", {{"-text", app() + " " + std::string(core::VERSION)},
                                       {"-font", police_defaut(tk_, 12, true)}}));
    gauche(cadre.enfant("ttk::label", {{"-text", i18n::t("app.slogan")}, {"-foreground", GRIS}}),
           "8 0");
    gauche(cadre.enfant(
        "ttk::label",
        {{"-text", i18n::t("apropos.edite", {{"editeur", std::string(core::PUBLISHER_NAME)}})},
         {"-foreground", GRIS}}));
    gauche(cadre.enfant("ttk::label", {{"-text", i18n::t("apropos.liens")},
                                       {"-font", police_defaut(tk_, 10, true)}}),
           "10 2");
    lien(cadre, std::string(core::PUBLISHER_NAME) + " — " + i18n::t("apropos.site"),
         std::string(core::PUBLISHER_URL), ctx_.ouvrir, {{"-anchor", "w"}});
    // The address is computed when the tab is built; a language change rebuilds the tab, so the
    // link follows the language.
    lien(cadre, i18n::t("apropos.page"), ctx_.url_produit ? ctx_.url_produit() : "", ctx_.ouvrir,
         {{"-anchor", "w"}});
    gauche(
        cadre.enfant(
            "ttk::label",
            {{"-text", i18n::t("apropos.donnees", {{"chemin", ctx_.plate->data_dir().string()}})},
             {"-foreground", GRIS}}),
        "10 0");
    gauche(cadre.enfant("ttk::label",
                        {{"-text", i18n::t("apropos.config", {{"chemin", ctx_.config.string()}})},
                         {"-foreground", GRIS}}));
}

FenetreParametres& ouvrir_parametres(std::unique_ptr<FenetreParametres>& instance,
                                     tk::Interpreteur& racine, ContexteParametres contexte) {
    // When the window is still open, `contexte` is ignored and the existing window keeps the one
    // it was made with.
    if (instance && instance->existe()) {
        instance->lever();
        return *instance;
    }
    // The closed window's object is destroyed before the new one is constructed, so its pending
    // callbacks are cut off first and the two never coexist in this slot.
    instance.reset();
    instance = std::make_unique<FenetreParametres>(racine, std::move(contexte));
    return *instance;
}

}  // namespace qova::ui
