// The settings window's Dictation tab.
#include "ui/parametres_dictee.h"

#include "i18n/traduction.h"
#include "platform/files/config.h"
#include "ui/formulaire.h"

namespace qova::ui {
namespace {

// Passed as -wraplength, which Tk reads as pixels when no unit is given.
constexpr int LARGEUR_TEXTE = 460;
// The lower bound of the spin box, and the minimum sauver() hands to the form parser. The upper
// bound below serves the spin box alone.
constexpr int DUREE_MIN = 5;
constexpr int DUREE_MAX_BOITE = 60;

// code is both the radio button's value and the text saved in the settings; cle is only a
// translation key.
struct Moteur {
    const char* code;
    const char* cle;
};
// The order of this table is the order of the radio buttons.
constexpr Moteur MOTEURS[] = {
    {"vosk", "dictee.vosk"}, {"whisper", "dictee.whisper"}, {"commande", "dictee.commande"}};

tk::Options texte_gris(const std::string& texte) {
    return {{"-text", texte},
            {"-foreground", GRIS},
            {"-wraplength", LARGEUR_TEXTE},
            {"-justify", "left"}};
}

}  // namespace

// Settings are read from the file once, here. The check comes last because it reads the Tcl
// variables and writes to the status label and download button, which exist only after
// _construire().
OngletDictee::OngletDictee(tk::Interpreteur& tk, const tk::Widget& cadre, const tk::Widget& fenetre,
                           const ContexteParametres& ctx, std::string prefixe,
                           std::weak_ptr<bool> vivant)
    : tk_(tk),
      fenetre_(fenetre),
      ctx_(ctx),
      prefixe_(std::move(prefixe)),
      vivant_(std::move(vivant)) {
    _construire(cadre, platform::Config::charger(ctx_.config).reglages().dictee);
    verifier();
}

// A variable that cannot be read gives an empty string, so callers need no error path.
std::string OngletDictee::_lire(const char* nom) const {
    return tk_.essayer({"set", _variable(nom)}).value_or("");
}

// Tcl passes its arguments as strings; the buttons here need none, so they are dropped. The
// command is registered under the settings window's path.
std::string OngletDictee::_commande(std::function<void()> action) const {
    return tk_.commande([action = std::move(action)](const std::vector<std::string>&) { action(); },
                        fenetre_.chemin());
}

// Index 2 and name "USB" give "2 USB"; a device without an index shows its name alone.
// peripherique_choisi() finds the device by rebuilding this text, so the list and the lookup must
// keep using the same format.
std::string OngletDictee::_entree(const ServicesDictee::Micro& micro) const {
    return micro.index ? std::to_string(*micro.index) + " " + micro.nom : micro.nom;
}

// Each variable is set before the widget bound to it is created, so the widget opens on the saved
// value.
void OngletDictee::_construire(const tk::Widget& cadre, const core::Reglages::Dictee& section) {
    cadre.enfant("ttk::label", texte_gris(i18n::t("dictee.info"))).pack({{"-anchor", "w"}});

    // A saved code missing from MOTEURS selects no radio button, yet it stays in the variable and
    // sauver() writes it back until the user picks another.
    tk_.eval({"set", _variable("moteur"), section.moteur});
    for (const Moteur& m : MOTEURS) {
        auto bouton = cadre.enfant(
            "ttk::radiobutton",
            {{"-text", i18n::t(m.cle)}, {"-value", m.code}, {"-variable", _variable("moteur")}});
        bouton.pack({{"-anchor", "w"}, {"-pady", "4 0"}});
        champs_.moteurs[m.code] = bouton;
    }

    auto rangee = cadre.enfant("ttk::frame");
    rangee.pack({{"-anchor", "w"}, {"-pady", "6 0"}});
    rangee.enfant("ttk::label", {{"-text", i18n::t("dictee.commande_label")}})
        .pack({{"-side", "left"}});
    tk_.eval({"set", _variable("commande"), section.commande});
    champs_.commande =
        rangee.enfant("ttk::entry", {{"-width", 40}, {"-textvariable", _variable("commande")}});
    champs_.commande.pack({{"-side", "left"}, {"-padx", 6}});

    _rangee_micro(cadre, section.peripherique);

    rangee = cadre.enfant("ttk::frame");
    rangee.pack({{"-anchor", "w"}, {"-pady", "6 0"}});
    rangee.enfant("ttk::label", {{"-text", i18n::t("dictee.duree")}}).pack({{"-side", "left"}});
    // The saved number is shown as it is, even outside the spin box's bounds: 90 appears as 90.
    tk_.eval({"set", _variable("duree"), std::to_string(section.duree_max)});
    champs_.duree = rangee.enfant("ttk::spinbox", {{"-from", DUREE_MIN},
                                                   {"-to", DUREE_MAX_BOITE},
                                                   {"-width", 4},
                                                   {"-textvariable", _variable("duree")}});
    champs_.duree.pack({{"-side", "left"}, {"-padx", 6}});
    rangee.enfant("ttk::label", {{"-text", i18n::t("dictee.secondes")}}).pack({{"-side", "left"}});

    // Starts empty; verifier() supplies the text and colour.
    champs_.statut = cadre.enfant("ttk::label", texte_gris(""));
    champs_.statut.pack({{"-anchor", "w"}, {"-pady", "8 0"}});

    auto boutons = cadre.enfant("ttk::frame");
    boutons.pack({{"-fill", "x"}, {"-pady", "10 0"}});
    champs_.verifier = boutons.enfant(
        "ttk::button",
        {{"-text", i18n::t("dictee.verifier")}, {"-command", _commande([this] { verifier(); })}});
    champs_.verifier.pack({{"-side", "left"}});
    champs_.telecharger =
        boutons.enfant("ttk::button", {{"-text", i18n::t("dictee.telecharger")},
                                       {"-command", _commande([this] { telecharger(); })}});
    champs_.telecharger.pack({{"-side", "left"}, {"-padx", "6 0"}});
    champs_.enregistrer = boutons.enfant(
        "ttk::button",
        {{"-text", i18n::t("param.enregistrer")}, {"-command", _commande([this] { sauver(); })}});
    champs_.enregistrer.pack({{"-side", "right"}});
}

// Devices are listed once: one plugged in later shows when the window opens again.
void OngletDictee::_rangee_micro(const tk::Widget& cadre, std::optional<int> voulu) {
    // A missing listing service counts as no device at all. ctx_.dictee itself is dereferenced
    // without a test, so the caller must supply it.
    micros_ = ctx_.dictee->micros ? ctx_.dictee->micros() : std::vector<ServicesDictee::Micro>{};
    // The default entry heads the list and stays selected if the saved device is not found. Saving
    // in that state stores no index, so the earlier choice is dropped.
    std::string choix = i18n::t("dictee.micro_defaut");
    std::vector<std::string> entrees{choix};
    for (const auto& micro : micros_) {
        entrees.push_back(_entree(micro));
        // The first test matters: two empty optionals compare equal, so without it a device with
        // no index would be selected whenever the setting is the default.
        if (micro.index && micro.index == voulu) choix = entrees.back();
    }
    auto rangee = cadre.enfant("ttk::frame");
    rangee.pack({{"-anchor", "w"}, {"-pady", "6 0"}});
    rangee.enfant("ttk::label", {{"-text", i18n::t("dictee.micro")}}).pack({{"-side", "left"}});
    tk_.eval({"set", _variable("micro"), choix});
    champs_.micro = rangee.enfant(
        "ttk::combobox",
        {{"-width", 42}, {"-state", "readonly"}, {"-textvariable", _variable("micro")}});
    // Entries such as "2 USB" contain spaces, so they are passed as one Tcl list rather than as
    // plain text.
    champs_.micro.configurer({{"-values", tk::liste(entrees)}});
    champs_.micro.pack({{"-side", "left"}, {"-padx", 6}});
    // One label slot with two uses: a red warning when nothing was listed, otherwise a grey count.
    // The count leaves out the default entry, so two devices give n = 2 although the box offers
    // three choices.
    champs_.micros =
        micros_.empty()
            ? cadre.enfant("ttk::label",
                           {{"-text", i18n::t("dictee.aucun_micro")}, {"-foreground", ROUGE}})
            : cadre.enfant(
                  "ttk::label",
                  {{"-text", i18n::t("dictee.micros", {{"n", std::to_string(micros_.size())}})},
                   {"-foreground", GRIS}});
    champs_.micros.pack({{"-anchor", "w"}});
}

// Checks what the form shows, saved or not. Only the engine and its command are copied into the
// section; its other members keep their defaults.
void OngletDictee::verifier() {
    core::Reglages::Dictee section;
    section.moteur = _lire("moteur");
    section.commande = _lire("commande");
    ServicesDictee::Moteur moteur;
    // Without an engine service the default-built result is what gets reported.
    if (ctx_.dictee->moteur) moteur = ctx_.dictee->moteur(section);
    const bool audio = ctx_.dictee->capture && ctx_.dictee->capture();
    // Both halves are needed. An available engine with no audio capture gives a red line with a
    // cross, though its engine part still reads as ready.
    const bool pret = moteur.disponible && audio;
    std::string etat = i18n::t(
        "dictee.etat", {{"moteur", moteur.nom},
                        {"etat", i18n::t(moteur.disponible ? "dictee.pret" : "dictee.absent")},
                        {"audio", i18n::t(audio ? "dictee.pret" : "dictee.audio_absent")}});
    // What is missing and the model's fingerprint each add a line only when the service filled
    // them in.
    if (!moteur.manque.empty()) etat += "\n" + moteur.manque;
    if (!moteur.empreinte.empty())
        etat += "\n" + i18n::t("dictee.empreinte", {{"sha256", moteur.empreinte}});
    champs_.statut.configurer(
        {{"-text", (pret ? "✅ " : "❌ ") + etat}, {"-foreground", pret ? VERT : ROUGE}});
    // The model is offered only when it is what the chosen engine lacks.
    champs_.telecharger.configurer(
        {{"-state", moteur.modele_a_telecharger ? "normal" : "disabled"}});
}

// Matches by displayed text. Two devices both named "USB" stay distinct because their indexes lead
// the text, as in "1 USB" and "2 USB". An entry without an index yields none, like the default.
std::optional<int> OngletDictee::peripherique_choisi() const {
    const std::string choix = _lire("micro");
    for (const auto& micro : micros_)
        if (micro.index && _entree(micro) == choix) return micro.index;
    return std::nullopt;
}

void OngletDictee::sauver() {
    // Checked before anything is written: a value that is no whole number stores nothing.
    core::Reglages::Dictee dictee;
    dictee.duree_max = entier_formulaire(_lire("duree"), dictee.duree_max, DUREE_MIN);
    dictee.moteur = _lire("moteur");
    dictee.commande = _lire("commande");
    dictee.peripherique = peripherique_choisi();
    // Only the dictation section is handed over as a change.
    platform::Config::modifier(ctx_.config, [&](core::Changements& c) { c.dictee(dictee); });
    // Called after the write, so a reload started here finds the new values in the file.
    if (ctx_.apres_sauvegarde) ctx_.apres_sauvegarde();
    verifier();
}

void OngletDictee::telecharger() {
    // Without a download service the button does nothing.
    if (!ctx_.dictee->telecharger) return;
    // The callback can outlive this tab, so it carries its own copy of the weak flag and tests it
    // before touching any member. Both tests count: the flag may be gone, or still held but
    // already false.
    ctx_.dictee->telecharger(fenetre_, [this, vivant = vivant_](bool installe) {
        const auto v = vivant.lock();
        if (!v || !*v) return;  // the window closed meanwhile
        // The reload needs a completed installation; the check runs either way, so the status line
        // is also refreshed after a download that installed nothing.
        if (installe && ctx_.apres_sauvegarde) ctx_.apres_sauvegarde();
        verifier();
    });
}

}  // namespace qova::ui
