/*
 * Runs the text box where a reminder is typed, dictated or edited, and hands the finished text to
 * the controller's callbacks. Two pieces of state steer it: `vide_` says that the grey hint is in
 * the box, and `edition_` holds the id of the reminder being edited, if there is one. The hint is
 * real text in the widget, so code that reads or fills the box must consult or update `vide_`
 * first. Validation sends the text to `on_modifier` when an id is held and to `on_saisie`
 * otherwise, then the hint returns.
 */
#include "ui/pinlet_saisie.h"

#include "core/texte.h"
#include "i18n/texte_modification.h"
#include "i18n/traduction.h"
#include "ui/bouton.h"
#include "ui/couleurs.h"
#include "ui/focus.h"

namespace qova::ui {

ZoneSaisie::ZoneSaisie(const tk::Widget& parent, const tk::Widget& fenetre, const Polices& polices,
                       ActionsSaisie actions)
    : fenetre_(fenetre), polices_(polices), actions_(std::move(actions)) {
    face_saisie_ =
        parent.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    face_saisie_.pack({{"-side", "top"}, {"-fill", "x"}});
    lbl_question_ = face_saisie_.enfant("label", {{"-text", i18n::t("voro.question")},
                                                  {"-fg", ENCRE_DOUCE},
                                                  {"-bg", PAPIER},
                                                  {"-font", polices_.titre},
                                                  {"-anchor", "w"}});
    lbl_question_.pack({{"-fill", "x"}, {"-padx", 14}, {"-pady", "5 0"}});
    // A requested width of one character lets `-fill x` set the real width; Tk's default of 80
    // columns would ask for much more than a narrow note has.
    saisie_ = face_saisie_.enfant("text", {{"-wrap", "word"},
                                           {"-height", 2},
                                           {"-width", 1},
                                           {"-bg", PAPIER},
                                           {"-fg", ENCRE},
                                           {"-bd", 0},
                                           {"-highlightthickness", 0},
                                           {"-font", polices_.police},
                                           {"-padx", 14},
                                           {"-pady", 2},
                                           {"-insertbackground", ENCRE},
                                           {"-selectbackground", PAPIER_HAUT},
                                           {"-undo", 1}});
    saisie_.pack({{"-fill", "x"}});

    auto barre =
        face_saisie_.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    barre.pack({{"-fill", "x"}, {"-padx", 10}, {"-pady", "0 4"}});
    btn_valider_ = _bouton(
        barre, i18n::t("voro.valider"), VERT, [this] { _valider_saisie(); }, polices_.titre);
    btn_valider_.pack({{"-side", "right"}});
    // This label and the cancel button are created but not packed, so they stay invisible until
    // `demarrer_modification` packs them.
    lbl_edition_ = barre.enfant("label", {{"-text", i18n::t("modif.en_cours")},
                                          {"-fg", BLEU},
                                          {"-bg", PAPIER},
                                          {"-font", polices_.petite},
                                          {"-anchor", "w"}});
    btn_annuler_edition_ = _bouton(
        barre, i18n::t("modif.annuler"), ENCRE_DOUCE, [this] { annuler_modification(); },
        polices_.petite);
    face_saisie_
        .enfant("frame", {{"-bg", LIGNE}, {"-height", 1}, {"-bd", 0}, {"-highlightthickness", 0}})
        .pack({{"-fill", "x"}, {"-padx", 10}});
    _lier_touches();
    _placeholder(true);
}

void ZoneSaisie::_lier_touches() {
    saisie_.lier("<FocusIn>", [this](const tk::Evenement&) { _placeholder(false); });
    saisie_.lier("<FocusOut>", [this](const tk::Evenement&) { _placeholder(true); });
    // Widget bindings run before the text class's own, so the hint is gone by the time Tk places
    // the cursor at the click.
    saisie_.lier("<ButtonPress-1>", [this](const tk::Evenement&) {
        donner_focus(saisie_, fenetre_);
        _placeholder(false);
    });
    for (const char* touche : {"<Return>", "<KP_Enter>"})
        saisie_.lier(
            touche, [this](const tk::Evenement&) { _valider_saisie(); }, true);
    // More specific than <Return>, so the box's own line break happens.
    saisie_.lier("<Shift-Return>", [](const tk::Evenement&) {});
    saisie_.lier(
        "<Escape>", [this](const tk::Evenement&) { _echap(); }, true);
    for (const char* touche : {"<Control-a>", "<Control-A>"})
        saisie_.lier(
            touche, [this](const tk::Evenement&) { _tout_selectionner(); }, true);
    saisie_.lier("<Key>", [this](const tk::Evenement& e) { _touche(e); });
}

void ZoneSaisie::_echap() {
    // During an edit, Escape leaves the edit; otherwise it erases the draft.
    if (edition_) {
        annuler_modification();
        return;
    }
    // The box must be emptied first, because `_placeholder(true)` does nothing while it holds
    // text.
    saisie_.appel({"delete", "1.0", "end"});
    vide_ = false;
    _placeholder(true);
}

void ZoneSaisie::_tout_selectionner() {
    // A Tk text widget always ends with a newline of its own; `end-1c` leaves it out of the
    // selection.
    saisie_.appel({"tag", "add", "sel", "1.0", "end-1c"});
    saisie_.appel({"mark", "set", "insert", "1.0"});
}

// Runs before the box inserts the character, so that it lands in an empty box.
void ZoneSaisie::_touche(const tk::Evenement& e) {
    if (!vide_) return;
    // Tk prefers the dedicated bindings of Escape and the Enter keys to `<Key>`. Tab has none
    // here, and moving the focus with it should leave the hint in place.
    for (const char* ignoree : {"Escape", "Return", "KP_Enter", "Tab"})
        if (e.touche == ignoree) return;
    // Arrows and modifier keys carry no character and keep the hint. BackSpace and Delete are
    // named so that they remove the whole hint, not one letter of it.
    if (!e.caractere.empty() || e.touche == "BackSpace" || e.touche == "Delete")
        _placeholder(false);
}

void ZoneSaisie::_placeholder(bool montrer) {
    if (montrer) {
        // Text already present wins, so losing the focus never overwrites a draft. A box holding
        // only blanks counts as empty and gets the hint. If the hint is already shown it counts as
        // text here, and nothing changes.
        if (!core::sans_blancs(saisie_.appel({"get", "1.0", "end-1c"})).empty()) return;
        saisie_.appel({"delete", "1.0", "end"});
        saisie_.appel({"insert", "1.0", i18n::t("voro.placeholder")});
        saisie_.configurer({{"-fg", COULEUR_PLACEHOLDER}});
        // Set together with the hint text and its colour; the three must change together, or the
        // hint could be submitted as a reminder.
        vide_ = true;
    } else if (vide_) {
        saisie_.appel({"delete", "1.0", "end"});
        saisie_.configurer({{"-fg", ENCRE}});
        vide_ = false;
    }
}

void ZoneSaisie::_valider_saisie() {
    // While the hint is shown the widget is not empty, so `vide_` decides and the hint is never
    // read as input.
    std::string texte =
        vide_ ? std::string() : core::sans_blancs(saisie_.appel({"get", "1.0", "end-1c"}));
    // Nothing is sent and `edition_` is kept, so validating an emptied box during an edit does not
    // end the edit.
    if (texte.empty()) {
        if (actions_.confirmer) actions_.confirmer(i18n::t("voro.vide"), 2500);
        donner_focus(saisie_, fenetre_);
        return;
    }
    saisie_.appel({"delete", "1.0", "end"});
    vide_ = false;
    // Copies the id, because `annuler_modification` resets `edition_` before the callback needs
    // it. The edit is closed first, so the callback finds the box back in its normal state.
    if (auto id = edition_) {
        annuler_modification();
        if (actions_.on_modifier) actions_.on_modifier(*id, texte);
    } else if (actions_.on_saisie) {
        actions_.on_saisie(texte);
    }
    // The box may still have the focus, in which case no `<FocusIn>` will come to remove this
    // hint; `_touche` clears it at the next character.
    _placeholder(true);
}

void ZoneSaisie::demarrer_modification(const core::Rappel& rappel) {
    edition_ = rappel.id;
    _placeholder(false);
    // `_placeholder(false)` removes only the hint, so a draft or the text of a previous edit has
    // to be deleted here. Starting a second edit simply replaces the first one.
    saisie_.appel({"delete", "1.0", "end"});
    saisie_.appel({"insert", "1.0", i18n::texte_modification(rappel)});
    saisie_.configurer({{"-fg", ENCRE}});
    vide_ = false;
    btn_valider_.configurer({{"-text", i18n::t("modif.enregistrer")}});
    lbl_edition_.configurer({{"-text", i18n::t("modif.en_cours")}});
    lbl_edition_.pack({{"-side", "left"}});
    // Packed to the right after the validate button, so it sits on that button's left.
    btn_annuler_edition_.pack({{"-side", "right"}, {"-padx", "0 8"}});
}

void ZoneSaisie::annuler_modification() {
    edition_.reset();
    btn_valider_.configurer({{"-text", i18n::t("voro.valider")}});
    // Unpacking hides the widgets without destroying them, so the next edit can pack them again.
    lbl_edition_.pack_oublier();
    btn_annuler_edition_.pack_oublier();
    // Runs whether or not an edit was in progress, so a call outside one erases the current draft.
    saisie_.appel({"delete", "1.0", "end"});
    vide_ = false;
    _placeholder(true);
}

void ZoneSaisie::inserer_texte(const std::string& texte) {
    _placeholder(false);
    vide_ = false;
    saisie_.configurer({{"-fg", ENCRE}});
    // The box is rewritten as a whole: "acheter du pain " plus "demain" becomes "acheter du pain
    // demain", with the old trailing blank trimmed so that exactly one space joins them. In an
    // empty box the dictated text goes in unchanged.
    const std::string present = core::sans_blancs(saisie_.appel({"get", "1.0", "end-1c"}));
    saisie_.appel({"delete", "1.0", "end"});
    saisie_.appel(
        {"insert", "1.0", present.empty() ? texte : core::sans_blancs(present + " " + texte)});
    donner_focus(saisie_, fenetre_);
}

void ZoneSaisie::prendre_focus() {
    // Done here as well as in the `<FocusIn>` binding, since a box that already has the focus
    // receives no such event.
    _placeholder(false);
    donner_focus(saisie_, fenetre_);
}

void ZoneSaisie::retraduire() {
    lbl_question_.configurer({{"-text", i18n::t("voro.question")}});
    // Only the hint is translated; the user's own text is left alone. `vide_` and the grey colour
    // remain valid because one hint replaces another.
    if (vide_) {
        // A disabled text widget ignores insertions and deletions, so it is set to normal before
        // the hint is swapped.
        saisie_.configurer({{"-state", "normal"}});
        saisie_.appel({"delete", "1.0", "end"});
        saisie_.appel({"insert", "1.0", i18n::t("voro.placeholder")});
    }
    // The button has two meanings, so its label follows `edition_`: a language change during an
    // edit must keep the save wording.
    btn_valider_.configurer({{"-text", i18n::t(edition_ ? "modif.enregistrer" : "voro.valider")}});
    btn_annuler_edition_.configurer({{"-text", i18n::t("modif.annuler")}});
    if (edition_) lbl_edition_.configurer({{"-text", i18n::t("modif.en_cours")}});
}

}  // namespace qova::ui
