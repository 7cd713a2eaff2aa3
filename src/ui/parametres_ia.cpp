// The settings window's AI tab: main provider, its address, model and key, the fallback
// order, the connection test and the local AI runtime.
#include <algorithm>

#include "core/branding.h"
#include "core/fournisseurs_ia.h"
#include "core/texte.h"
#include "i18n/traduction.h"
#include "platform/files/config.h"
#include "platform/secrets/secrets.h"
#include "platform/system/base.h"
#include "ui/parametres.h"
#include "ui/tailles.h"
#include "ui/tk/poste.h"

namespace qova::ui {
namespace {

using core::FOURNISSEURS;

// The row of a code the tab shows; every code it handles comes from the table.
const core::FournisseurConnu& fournisseur(const std::string& code) {
    // An unknown code falls back to the first row, so callers always get a valid reference. This
    // relies on the table not being empty.
    const auto* f = core::fournisseur_connu(code);
    return f ? *f : FOURNISSEURS.front();
}

bool avec_adresse(const std::string& code) {
    return fournisseur(code).avec_adresse;
}

// Unlike fournisseur(), an unknown code is shown as itself, since borrowing the first row's label
// would name the wrong provider.
std::string libelle(const std::string& code) {
    const auto* f = core::fournisseur_connu(code);
    return f ? i18n::t(f->libelle) : code;
}

// "Key stored: sk-…89 (18 characters)"; a short key's length stays hidden.
std::string etat_cle_enregistree(const platform::CleMasquee& masque) {
    // A length of zero means "do not show it", not an empty key, so the sentence without a number
    // is used.
    if (masque.longueur == 0) return i18n::t("ia.cle_enregistree", {{"masque", masque.texte}});
    return i18n::t("ia.cle_enregistree_longueur",
                   {{"masque", masque.texte}, {"n", masque.longueur}});
}

}  // namespace

// An unset or unreadable variable counts as "none", so the other methods can compare with that one
// word and need no case for an empty code.
std::string FenetreParametres::_code_choisi() const {
    const std::string code = _lire(_variable("fournisseur"));
    return code.empty() ? "none" : code;
}

// Loads one working copy of the settings per provider, builds the widgets, then fills them. The
// filling comes last because _maj_formulaire() also writes to the fallback row, the key status and
// the result label.
void FenetreParametres::_onglet_ia(const tk::Widget& cadre) {
    const auto ia = _lire_reglages().ai;
    // The flat form describes the main provider where its own section says nothing.
    for (const auto& f : FOURNISSEURS)
        if (f.code != core::AUCUNE_IA) reglages_[std::string(f.code)] = ia.de(std::string(f.code));
    // The main provider must have a row in the table. A code the table lacks, like "none" itself,
    // is not in reglages_ and so selects "none".
    const std::string principal = reglages_.contains(ia.provider) ? ia.provider : "none";
    // Unknown fallback codes are dropped here and will be absent from the next save; the others
    // keep their saved order, which _secours() relies on.
    for (const auto& code : ia.fallback)
        if (reglages_.contains(code)) ordre_repli_.push_back(code);

    _ecrire(_variable("fournisseur"), principal);
    cadre
        .enfant("ttk::label",
                {{"-text", i18n::t("ia.principal")}, {"-font", police_defaut(tk_, 10, true)}})
        .pack({{"-anchor", "w"}});
    for (const auto& f : FOURNISSEURS) {
        // Tk sets the variable before it runs the command. When _maj_formulaire() starts,
        // _code_choisi() therefore names the new provider while prov_precedent_ still names the
        // old one.
        auto bouton = cadre.enfant("ttk::radiobutton",
                                   {{"-text", i18n::t(f.libelle)},
                                    {"-value", std::string(f.code)},
                                    {"-variable", _variable("fournisseur")},
                                    {"-command", _commande([this] { _maj_formulaire(); })}});
        bouton.pack({{"-anchor", "w"}});
        champs_.fournisseurs[std::string(f.code)] = bouton;
    }
    champs_.aide = cadre.enfant(
        "ttk::label", {{"-foreground", GRIS}, {"-wraplength", 460}, {"-justify", "left"}});
    champs_.aide.pack({{"-anchor", "w"}, {"-pady", "4 6"}});

    auto grille = cadre.enfant("ttk::frame");
    grille.pack({{"-anchor", "w"}});
    // Places one line of the form: label in column 0, field in column 1. Row 3 is left for the key
    // status, aligned under the key field.
    auto rangee = [&](int ligne, const char* cle, const tk::Widget& champ) {
        tk_.eval({"grid", grille.enfant("ttk::label", {{"-text", i18n::t(cle)}}).chemin(), "-row",
                  ligne, "-column", 0, "-sticky", "w", "-padx", "0 6"});
        tk_.eval({"grid", champ.chemin(), "-row", ligne, "-column", 1, "-sticky", "w", "-pady", 1});
    };
    champs_.url =
        grille.enfant("ttk::entry", {{"-width", 44}, {"-textvariable", _variable("url")}});
    champs_.modele =
        grille.enfant("ttk::combobox", {{"-width", 41}, {"-textvariable", _variable("modele")}});
    champs_.cle = grille.enfant(
        "ttk::entry", {{"-width", 44}, {"-show", "•"}, {"-textvariable", _variable("cle")}});
    rangee(0, "ia.url", champs_.url);
    rangee(1, "ia.modele", champs_.modele);
    rangee(2, "ia.cle", champs_.cle);
    champs_.etat_cle = grille.enfant("ttk::label", {{"-foreground", GRIS}});
    tk_.eval({"grid", champs_.etat_cle.chemin(), "-row", 3, "-column", 1, "-sticky", "w"});

    champs_.coffre = cadre.enfant("ttk::label", {{"-wraplength", 460}, {"-justify", "left"}});
    champs_.coffre.pack({{"-anchor", "w"}, {"-pady", "6 0"}});

    _bloc_repli(cadre);
    // _maj_ia_locale() dereferences ctx_.ia_locale and these two widgets, so it may be called only
    // when the runtime is supplied. The button is created bare; that call gives it its text and
    // its command.
    if (ctx_.ia_locale) {
        champs_.statut_locale = cadre.enfant("ttk::label", {{"-foreground", GRIS}});
        champs_.statut_locale.pack({{"-anchor", "w"}, {"-pady", "8 0"}});
        champs_.bouton_locale = cadre.enfant("ttk::button");
        champs_.bouton_locale.pack({{"-anchor", "w"}});
        _maj_ia_locale();
    }

    auto boutons = cadre.enfant("ttk::frame");
    boutons.pack({{"-fill", "x"}, {"-pady", "10 0"}});
    champs_.tester = boutons.enfant(
        "ttk::button",
        {{"-text", i18n::t("ia.tester")}, {"-command", _commande([this] { _tester(); })}});
    champs_.tester.pack({{"-side", "left"}});
    champs_.enregistrer_ia =
        boutons.enfant("ttk::button", {{"-text", i18n::t("param.enregistrer")},
                                       {"-command", _commande([this] { _sauver_ia(); })}});
    champs_.enregistrer_ia.pack({{"-side", "right"}});
    champs_.resultat = cadre.enfant("ttk::label", {{"-wraplength", 460}, {"-justify", "left"}});
    champs_.resultat.pack({{"-anchor", "w"}, {"-pady", "6 0"}});

    // The first call fills the form from the working copies; the second shows the state of the key
    // store and, if it is not chosen yet, starts waiting for it.
    _maj_formulaire();
    _maj_coffre();
}

void FenetreParametres::_bloc_repli(const tk::Widget& cadre) {
    cadre
        .enfant("ttk::label",
                {{"-text", i18n::t("ia.secours")}, {"-font", police_defaut(tk_, 10, true)}})
        .pack({{"-anchor", "w"}, {"-pady", "10 0"}});
    cadre.enfant("ttk::label", {{"-text", i18n::t("ia.secours_aide")}, {"-foreground", GRIS}})
        .pack({{"-anchor", "w"}});
    auto rangee = cadre.enfant("ttk::frame");
    rangee.pack({{"-anchor", "w"}});
    for (const auto& f : FOURNISSEURS) {
        const std::string code(f.code);
        // Having no provider is not something to fall back on, so it gets no box.
        if (code == core::AUCUNE_IA) continue;
        const auto variable = _variable("repli_" + code);
        const bool coche =
            std::find(ordre_repli_.begin(), ordre_repli_.end(), code) != ordre_repli_.end();
        // "1" and "0" are the default on and off values of a Tk check button; _secours() tests for
        // "1".
        _ecrire(variable, coche ? "1" : "0");
        auto boite =
            rangee.enfant("ttk::checkbutton", {{"-text", i18n::t(f.libelle)},
                                               {"-variable", variable},
                                               {"-command", _commande([this] { _maj_repli(); })}});
        boite.pack({{"-side", "left"}, {"-padx", "0 8"}});
        champs_.repli[code] = boite;
    }
    champs_.ordre = cadre.enfant("ttk::label", {{"-foreground", GRIS}});
    champs_.ordre.pack({{"-anchor", "w"}});
}

// Puts the typed fields back into the working copy of prov_precedent_, not of the selected
// provider. After a click from provider A to provider B the radio variable already says B, but the
// fields still hold A's text.
void FenetreParametres::_memoriser() {
    if (prov_precedent_ == "none") return;
    auto& r = reglages_[prov_precedent_];
    r.model = core::sans_blancs(_lire(_variable("modele")));
    // For a provider without an address field, the stored address is left as it was.
    if (avec_adresse(prov_precedent_)) r.base_url = core::sans_blancs(_lire(_variable("url")));
}

// Moves the form to the selected provider. Pass false when the fields do not belong to
// prov_precedent_, otherwise their text would overwrite that provider's working copy.
void FenetreParametres::_maj_formulaire(bool memoriser) {
    if (memoriser) _memoriser();
    const std::string code = _code_choisi();
    // A key typed for one provider is never kept for another.
    if (code != prov_precedent_) _ecrire(_variable("cle"), "");
    // Set only after the old fields were stored and the key compared; from here on the fields
    // belong to the new provider.
    prov_precedent_ = code;
    // A copy, with "none" kept out of reglages_: the map's operator[] would add an entry for it,
    // and that entry would then be saved with the others.
    const Reglage r = code == "none" ? Reglage{} : reglages_[code];
    _ecrire(_variable("modele"), r.model);
    _ecrire(_variable("url"), r.base_url);
    _maj_repli();
    champs_.aide.configurer(
        {{"-text", i18n::t(fournisseur(code).aide, {{"app", std::string(core::PRODUCT_NAME)}})}});

    const bool aucun = code == "none";
    // The model box is "normal" rather than "readonly", so a model outside the suggestions can be
    // typed.
    champs_.modele.configurer({{"-state", aucun ? "disabled" : "normal"}});
    champs_.cle.configurer({{"-state", aucun ? "disabled" : "normal"}});
    champs_.url.configurer({{"-state", avec_adresse(code) ? "normal" : "disabled"}});
    // The proposed address goes into the field only. It reaches reglages_ at the next
    // _memoriser(), so saving the form untouched stores the proposal.
    if (avec_adresse(code) && r.base_url.empty())
        _ecrire(_variable("url"), std::string(fournisseur(code).adresse_proposee));

    const auto& offerts = fournisseur(code).modeles_suggeres;
    const std::vector<std::string> suggeres(offerts.begin(), offerts.end());
    champs_.modele.configurer({{"-values", tk::liste(suggeres)}});
    // Only an empty model takes the first suggestion; a saved model missing from the list stays as
    // it is.
    if (!aucun && r.model.empty() && !suggeres.empty())
        _ecrire(_variable("modele"), suggeres.front());

    _maj_etat_cle();
    // Clears the message about the previous provider. A caller that wants to show a result must do
    // so after this method returns, as _sauver_ia() does.
    _resultat("", GRIS);
}

// Shows which key store is in use. While none is chosen the method schedules itself again every
// 200 ms; once the pointer is set, the polling ends.
void FenetreParametres::_maj_coffre() {
    if (!coffre_) coffre_ = ctx_.plate->secret_store_choisi();
    if (!coffre_) {
        champs_.coffre.configurer(
            {{"-text", i18n::t("ia.coffre_verification")}, {"-foreground", GRIS}});
        // The timer may fire after the window has closed, so the weak flag is tested before the
        // object is used.
        tk_.apres(200, [this, vivant = std::weak_ptr<bool>(vivant_)] {
            if (auto v = vivant.lock(); v && *v) _maj_coffre();
        });
    } else if (coffre_->sur()) {
        champs_.coffre.configurer(
            {{"-text", i18n::t("ia.coffre_systeme", {{"systeme", coffre_->systeme()}})},
             {"-foreground", GRIS}});
    } else {
        champs_.coffre.configurer(
            {{"-text", i18n::t("ia.coffre_fichiers")}, {"-foreground", ORANGE}});
    }
    // The key status depends on coffre_, so it is refreshed on every pass and leaves its
    // "checking" text once the store is known.
    _maj_etat_cle();
}

// Says nothing for "none", that the store is being checked while there is none, and otherwise
// whether a key is stored. The key goes to the label only in masked form.
void FenetreParametres::_maj_etat_cle() {
    const std::string code = _code_choisi();
    std::string etat;
    if (code != "none" && !coffre_) {
        etat = i18n::t("ia.coffre_verification");
    } else if (code != "none") {
        const auto& f = fournisseur(code);
        if (auto cle = coffre_->lire(std::string(f.secret)))
            etat = etat_cle_enregistree(platform::SecretStore::masquer(*cle));
        else
            etat = i18n::t(f.cle == core::CleIA::facultative ? "ia.cle_facultative"
                                                             : "ia.cle_absente");
    }
    champs_.etat_cle.configurer({{"-text", etat}});
}

// Brings the boxes and the order line into step with the main provider. The boxes come first
// because _secours() reads their variables.
void FenetreParametres::_maj_repli() {
    const std::string principal = _code_choisi();
    for (const auto& [code, boite] : champs_.repli) {
        // A provider cannot be its own fallback, and without a main provider there is nothing to
        // fall back from. The box is unticked as well as disabled: if B is ticked, then made the
        // main provider, then replaced by A, B's box is enabled again but stays empty.
        const bool exclue = principal == "none" || code == principal;
        if (exclue) _ecrire(_variable("repli_" + code), "0");
        // ttk state flags are changed one by one: "!disabled" clears that flag and leaves the
        // others alone.
        boite.appel({"state", exclue ? "disabled" : "!disabled"});
    }
    std::vector<std::string> chaine{principal};
    for (const auto& code : _secours()) chaine.push_back(code);
    std::string ordre;
    // The chain starts with the main provider, so a size of 1 means no fallback and the line stays
    // empty. Main A with fallback B reads "A → B".
    if (principal != "none" && chaine.size() > 1) {
        std::string libelles;
        for (const auto& code : chaine) libelles += (libelles.empty() ? "" : " → ") + libelle(code);
        ordre = i18n::t("ia.ordre", {{"chaine", libelles}});
    }
    champs_.ordre.configurer({{"-text", ordre}});
}

// Codes kept in their saved order; newly ticked ones go after them, in table order.
std::vector<std::string> FenetreParametres::_secours() const {
    // With a saved order of C, A and a new tick on B, the result is C, A, B. Ticks do not alter
    // ordre_repli_, so a box unticked and ticked again returns to its saved place.
    std::vector<std::string> codes;
    auto coche = [&](const std::string& code) { return _lire(_variable("repli_" + code)) == "1"; };
    for (const auto& code : ordre_repli_)
        if (coche(code)) codes.push_back(code);
    for (const auto& f : FOURNISSEURS) {
        const std::string code(f.code);
        // The search skips codes the first loop already added, so each appears once.
        if (code != core::AUCUNE_IA && coche(code) &&
            std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    return codes;
}

// Builds the section that both the test and the save use, so a test runs on exactly what a save
// would store. It first stores the fields, which is why it is not const.
core::Reglages::IA FenetreParametres::_config_ia_courante() {
    _memoriser();
    const std::string code = _code_choisi();
    const Reglage r = code == "none" ? Reglage{} : reglages_[code];
    core::Reglages::IA ia;
    ia.provider = code;
    if (code != "none") ia.fallback = _secours();
    ia.model = r.model;
    // The main address is left empty for a provider without an address field, even if its working
    // copy holds one.
    ia.base_url = avec_adresse(code) ? r.base_url : "";
    // All the working copies go along, so a model edited under one provider is saved even if
    // another is selected by then.
    ia.propres = reglages_;
    return ia;
}

// The typed key stands only for the provider shown; every other name reads the store.
std::optional<std::string> FenetreParametres::_lire_secret_formulaire(const std::string& nom) {
    const std::string tape = core::sans_blancs(_lire(_variable("cle")));
    const std::string code = _code_choisi();
    // This lets a key be tested before it is saved. The name must match the secret of the provider
    // shown, so a fallback with another secret name still gets its own stored key.
    if (!tape.empty() && code != "none" && nom == fournisseur(code).secret) return tape;
    // While the store is still being chosen, a key that was not typed counts as absent.
    return coffre_ ? coffre_->lire(nom) : std::nullopt;
}

void FenetreParametres::_resultat(const std::string& texte_resultat, const char* couleur) {
    champs_.resultat.configurer({{"-text", texte_resultat}, {"-foreground", couleur}});
}

void FenetreParametres::_tester() {
    const auto section = _config_ia_courante();
    _resultat(i18n::t("ia.test_en_cours"), GRIS);
    if (!ctx_.ia.tester) return;
    // The outcome comes back on the user-interface thread, and only to this very build.
    auto rendu = [poste = tk_.poste(), vivant = std::weak_ptr<bool>(vivant_),
                  this](ResultatConnexion r) {
        // The flag is tested inside the posted function, not before posting, because the window
        // can close while the function waits in the queue.
        poste->poster([r = std::move(r), vivant, this] {
            auto v = vivant.lock();
            if (!v || !*v) return;
            // A non-empty erreur takes priority over ok and message.
            if (!r.erreur.empty())
                _resultat(i18n::t("ia.erreur_inattendue", {{"type", r.erreur}}), ROUGE);
            else
                _resultat(r.message, r.ok ? VERT : ROUGE);
        });
    };
    ctx_.ia.tester(
        section, [this](const std::string& nom) { return _lire_secret_formulaire(nom); }, rendu);
}

void FenetreParametres::_sauver_ia() {
    // Taken before the key is written and the form refreshed, so the saved section is what the
    // user saw when pressing the button.
    const auto section = _config_ia_courante();
    const std::string code = _code_choisi();
    const std::string cle = core::sans_blancs(_lire(_variable("cle")));
    // A key the store refuses stops the save here: nothing goes to the file.
    if (code != "none" && !cle.empty()) {
        // A key the user saves is written even while the store is still being chosen.
        coffre_ = &ctx_.plate->secret_store();
        coffre_->ecrire(std::string(fournisseur(code).secret), cle);
        // Cleared by hand because _maj_formulaire() empties this field only when the provider
        // changes, and here it does not.
        _ecrire(_variable("cle"), "");
    }
    platform::Config::modifier(ctx_.config, [&](core::Changements& c) { c.ia(section); });
    if (ctx_.apres_sauvegarde) ctx_.apres_sauvegarde();
    // Refreshes the key status, which now shows the new key masked. It also blanks the result
    // line, so the success message has to follow it.
    _maj_formulaire();
    _resultat(i18n::t("ia.enregistre"), VERT);
}

// One button serves both states: remove when the runtime is installed, install when it is not. Its
// text and command are replaced together, so this must run after each installation or removal.
void FenetreParametres::_maj_ia_locale() {
    const auto& locale = *ctx_.ia_locale;
    if (locale.installee()) {
        champs_.statut_locale.configurer(
            {{"-text", "✅ " + i18n::t("ialoc.titre") + " — " + locale.modele_nom}});
        champs_.bouton_locale.configurer(
            {{"-text", i18n::t("ialoc.supprimer")}, {"-command", _commande([this] {
                                                         // After the removal the state is read again instead
                                                         // of assumed, so the button follows what installee()
                                                         // reports.
                                                         ctx_.ia_locale->supprimer();
                                                         _maj_ia_locale();
                                                     })}});
    } else {
        champs_.statut_locale.configurer({{"-text", i18n::t("ialoc.etat_absente")}});
        champs_.bouton_locale.configurer(
            {{"-text",
              i18n::t("ialoc.installer_btn", {{"taille", taille_go(locale.taille_totale_go)}})},
             {"-command", _commande([this] { _installer_ia_locale(); })}});
    }
}

void FenetreParametres::_installer_ia_locale() {
    ctx_.ia_locale->installer(fenetre_,
                              [this, vivant = std::weak_ptr<bool>(vivant_)](bool installee) {
                                  auto v = vivant.lock();
                                  if (!v || !*v) return;
                                  // The runtime becomes the main provider only when it was
                                  // installed; the status and button are refreshed in either case.
                                  if (installee) _activer_ia_locale();
                                  _maj_ia_locale();
                              });
}

// The runtime's own address and model are saved, whatever the fields showed.
void FenetreParametres::_activer_ia_locale() {
    // Keeps what was typed for the previous provider before its fields are overwritten.
    _memoriser();
    const std::string locale(core::IA_LOCALE);
    // The members are filled in order: model, then address.
    reglages_[locale] = {ctx_.ia_locale->modele_id, ctx_.ia_locale->url};
    _ecrire(_variable("fournisseur"), locale);
    // The fields still hold the previous provider's text while this already names the runtime.
    // Hence the false below: storing the fields now would replace the model and address just set.
    prov_precedent_ = locale;
    _maj_formulaire(false);
    // Saving stores the fields again, which is harmless by now because they show the runtime's own
    // values.
    _sauver_ia();
}

}  // namespace qova::ui
