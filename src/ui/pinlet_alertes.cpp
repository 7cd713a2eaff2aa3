/*
 * Handles the actions and alerts on reminders: a deletion confirmed by a second click, a postpone
 * menu with a dialog for an exact time, and a coloured band that blinks briefly or beats until
 * told to stop. Reminders are not changed here; each decision goes out through a callback in
 * rappels_, tested before it is called. Timers carry the work on between calls: an unconfirmed
 * deletion lapses, and the blink and the beat schedule their own next step. Both colour the same
 * band, so urgent_ decides between them and the blink gives way.
 */
#include "ui/pinlet_alertes.h"

#include <array>
#include <chrono>

#include <fmt/format.h>

#include "core/heure_locale.h"
#include "i18n/quand.h"
#include "i18n/traduction.h"
#include "ui/bouton.h"
#include "ui/couleurs.h"
#include "ui/focus.h"
#include "ui/lire_heure.h"
#include "ui/placement.h"

namespace qova::ui {
namespace {

// How long a first click on delete waits for the second.
constexpr int DELAI_SUPPRESSION_MS = 4000;
constexpr int PREMIER_PLAN_MS = 1500;
constexpr int PAS_CLIGNOTEMENT_MS = 250;
// The length of one colour, so a full red and plain cycle takes 1000 ms.
constexpr int BATTEMENT_MS = 500;
constexpr int DELAI_FOCUS_HEURE_MS = 50;

}  // namespace

Alertes::Alertes(tk::Interpreteur& tk, const tk::Widget& fenetre, const tk::Widget& bande,
                 const tk::Widget& toile, const Polices& polices, const Rappels& rappels)
    : tk_(tk),
      fenetre_(fenetre),
      bande_(bande),
      toile_(toile),
      polices_(polices),
      rappels_(rappels),
      minuteries_(tk) {}

// The callbacks of these two timers use this object, so they must not fire once it is gone.
Alertes::~Alertes() {
    for (auto* minuteur : {&suppression_apres_, &urgent_apres_}) tk_.annuler(*minuteur);
}

// The armed state belongs to the reminder id, so a repaint within the delay keeps it.
void Alertes::supprimer_clic(const std::string& id, const tk::Widget& bouton) {
    // Second click on the same reminder. The armed state is cleared before the callback, so
    // whatever the callback sets off finds no deletion pending.
    if (suppression_armee_ == id) {
        _annuler_suppression();
        if (rappels_.on_supprimer) rappels_.on_supprimer(id);
        return;
    }
    // Only one reminder is armed at a time: clicking B while A is armed gives A's button its
    // normal look back and restarts the delay for B.
    _annuler_suppression();
    suppression_armee_ = id;
    bouton_suppression_ = bouton;
    if (bouton.existe())
        bouton.configurer({{"-text", i18n::t("liste.supprimer_confirmer")}, {"-fg", ROUGE}});
    suppression_apres_ = minuteries_.apres(DELAI_SUPPRESSION_MS, [this] {
        // This timer has just fired, so its id is forgotten first and the method below has nothing
        // left to cancel.
        suppression_apres_.reset();
        _annuler_suppression();
    });
}

void Alertes::_annuler_suppression() {
    suppression_armee_.reset();
    tk_.annuler(suppression_apres_);
    // A repaint may have destroyed the button since the first click, hence the existence test.
    if (bouton_suppression_ && bouton_suppression_->existe())
        bouton_suppression_->configurer({{"-text", "🗑"}, {"-fg", ENCRE_DOUCE}});
    bouton_suppression_.reset();
}

void Alertes::ouvrir_menu_report(const std::string& id) {
    // The previous menu is kept until the next opening and destroyed here, so they do not pile up.
    if (menu_report_) menu_report_.detruire();
    menu_report_ = fenetre_.enfant("menu", {{"-tearoff", 0},
                                            {"-bg", PAPIER},
                                            {"-fg", ENCRE},
                                            {"-activebackground", PAPIER_HAUT},
                                            {"-activeforeground", ENCRE},
                                            {"-bd", 1},
                                            {"-relief", "solid"},
                                            {"-activeborderwidth", 0},
                                            {"-font", polices_.petite}});
    for (const int secondes : core::REPORTS_AUTORISES) {
        // The id and the delay are captured by value because the command runs after this method's
        // arguments may be gone. The label key uses minutes: 600 seconds would look up
        // "report.10".
        auto commande = tk_.commande(
            [this, id, secondes](const std::vector<std::string>&) {
                if (rappels_.on_reporter) rappels_.on_reporter(id, secondes);
            },
            menu_report_.chemin());
        menu_report_.appel({"add", "command", "-label",
                            i18n::t("report." + std::to_string(secondes / 60)), "-command",
                            commande});
    }
    menu_report_.appel({"add", "separator"});
    auto choisir =
        tk_.commande([this, id](const std::vector<std::string>&) { ouvrir_dialogue_heure(id); },
                     menu_report_.chemin());
    menu_report_.appel(
        {"add", "command", "-label", i18n::t("report.choisir"), "-command", choisir});

    // Just under the button clicked (the widget under the pointer), which stays readable; never
    // under the pointer, whose release would choose the first entry.
    auto pointeur = tk::elements(tk_, tk_.eval({"winfo", "pointerxy", fenetre_.chemin()}));
    // Fallback position, one pixel right of and below the pointer, used when no widget of the
    // application is under it; "winfo containing" then returns an empty string.
    int x = std::stoi(pointeur.at(0)) + 1, y = std::stoi(pointeur.at(1)) + 1;
    if (const auto bouton = tk_.essayer({"winfo", "containing", pointeur.at(0), pointeur.at(1)});
        bouton && !bouton->empty()) {
        // A button at 100, 200 that is 24 pixels high puts the menu at 100, 224.
        x = std::stoi(tk_.eval({"winfo", "rootx", *bouton}));
        y = std::stoi(tk_.eval({"winfo", "rooty", *bouton})) +
            std::stoi(tk_.eval({"winfo", "height", *bouton}));
    }
    try {
        tk_.eval({"tk_popup", menu_report_.chemin(), x, y});
    } catch (...) {
        // The grab is released on both paths, so a menu that fails to open cannot keep the mouse
        // and keyboard. The error still reaches the caller.
        tk_.essayer({"grab", "release", menu_report_.chemin()});
        throw;
    }
    tk_.essayer({"grab", "release", menu_report_.chemin()});
}

tk::Widget Alertes::ouvrir_dialogue_heure(const std::string& id) {
    auto dialogue = fenetre_.enfant("toplevel", {{"-bg", PAPIER}});
    tk_.eval({"wm", "transient", dialogue.chemin(), fenetre_.chemin()});
    tk_.eval({"wm", "resizable", dialogue.chemin(), 0, 0});
    tk_.eval({"wm", "title", dialogue.chemin(), i18n::t("report.titre")});
    dialogue
        .enfant("label", {{"-text", i18n::t("report.heure")},
                          {"-fg", ENCRE},
                          {"-bg", PAPIER},
                          {"-font", polices_.titre}})
        .pack({{"-padx", 16}, {"-pady", "12 4"}});
    auto champ = dialogue.enfant("entry", {{"-width", 8},
                                           {"-font", polices_.police},
                                           {"-justify", "center"},
                                           {"-fg", ENCRE},
                                           {"-bg", CARTE},
                                           {"-bd", 0},
                                           {"-highlightthickness", 1},
                                           {"-highlightbackground", LIGNE},
                                           {"-highlightcolor", LIGNE},
                                           {"-insertbackground", ENCRE},
                                           {"-selectbackground", PAPIER_HAUT},
                                           {"-selectforeground", ENCRE}});
    champ.pack({{"-padx", 16}});
    // The hour is added before the conversion to local time, so midnight and clock changes come
    // out right: 23:30 proposes 00:30.
    auto dans_une_heure = core::heure_locale(core::maintenant_utc() + std::chrono::hours(1));
    champ.appel(
        {"insert", 0, fmt::format("{:02}:{:02}", dans_une_heure.heure, dans_une_heure.minute)});
    // The proposal is selected whole, so typing replaces it.
    champ.appel({"selection", "range", 0, "end"});
    champ.appel({"icursor", "end"});
    auto erreur = dialogue.enfant(
        "label", {{"-text", ""}, {"-fg", ROUGE}, {"-bg", PAPIER}, {"-font", polices_.petite}});
    erreur.pack({{"-padx", 16}});

    auto boutons =
        dialogue.enfant("frame", {{"-bg", PAPIER}, {"-bd", 0}, {"-highlightthickness", 0}});
    boutons.pack({{"-fill", "x"}, {"-padx", 12}, {"-pady", 10}});
    // Shared by the OK button and the Return key. It holds copies, since both run after this
    // method has returned.
    auto valider = [this, id, dialogue, champ, erreur] {
        _valider_heure(id, dialogue, champ, erreur);
    };
    _bouton(boutons, i18n::t("report.ok"), VERT, valider, polices_.titre)
        .pack({{"-side", "right"}});
    _bouton(
        boutons, i18n::t("report.annuler"), ENCRE_DOUCE, [dialogue] { dialogue.detruire(); },
        polices_.petite)
        .pack({{"-side", "right"}, {"-padx", "0 8"}});
    champ.lier(
        "<Return>", [valider](const tk::Evenement&) { valider(); }, true);
    // Escape from any of its widgets cancels, as the cancel button does; later, not from
    // inside the binding of a widget it destroys.
    dialogue.lier("<Escape>", [this, dialogue](const tk::Evenement&) {
        minuteries_.apres(0, [dialogue] {
            if (dialogue.existe()) dialogue.detruire();
        });
    });
    _placer_dialogue(dialogue);
    // The dialog may be closed within this short delay, so the field is tested first.
    minuteries_.apres(DELAI_FOCUS_HEURE_MS, [champ, dialogue] {
        if (champ.existe()) donner_focus(champ, dialogue);
    });
    return dialogue;
}

// Over the memo where its cards are, not wherever the window manager (or none) would put it.
void Alertes::_placer_dialogue(const tk::Widget& dialogue) {
    // Tk works out the requested width and height when idle; without this the sizes read below
    // could be those from before the layout.
    tk_.eval({"update", "idletasks"});
    const Geometrie memo{fenetre_.winfo("rootx"), fenetre_.winfo("rooty"), fenetre_.winfo("width"),
                         fenetre_.winfo("height")};
    // The fourth argument is the canvas's offset inside the memo: a canvas at 140 in a memo at 100
    // gives 40.
    const Geometrie g =
        placer_sur_la_fenetre(memo, dialogue.winfo("reqwidth"), dialogue.winfo("reqheight"),
                              toile_.winfo("rooty") - memo.y, fenetre_.winfo("screenwidth"),
                              fenetre_.winfo("screenheight"));
    // Only the position is set, so the dialog keeps its natural size. A negative x gives "+-5",
    // which Tk accepts.
    tk_.eval({"wm", "geometry", dialogue.chemin(), fmt::format("+{}+{}", g.x, g.y)});
}

void Alertes::_valider_heure(const std::string& id, const tk::Widget& dialogue,
                             const tk::Widget& champ, const tk::Widget& erreur) {
    auto moment = _lire_heure(champ.appel({"get"}));
    // An unreadable time leaves the dialog open with its message, so the user can correct it.
    if (!moment) {
        erreur.configurer({{"-text", i18n::t("report.heure_invalide")}});
        return;
    }
    // Destroying the dialog frees the binding that holds `id`: keep a copy first.
    const std::string rappel_id = id;
    dialogue.detruire();
    if (rappels_.on_reporter_a) rappels_.on_reporter_a(rappel_id, *moment);
}

// The keyboard stays with whatever application the user is typing in.
void Alertes::signaler() {
    // The removal is scheduled only if the window manager accepted the attribute. The window is
    // raised for 1500 ms, then returns to normal stacking.
    if (tk_.essayer({"wm", "attributes", fenetre_.chemin(), "-topmost", 1}))
        minuteries_.apres(PREMIER_PLAN_MS, [this] {
            tk_.essayer({"wm", "attributes", fenetre_.chemin(), "-topmost", 0});
        });
    _clignoter(3);
}

// Called with 3, the band goes red, plain, red, then plain for good at 0, about 750 ms in all: odd
// steps are red.
void Alertes::_clignoter(int n) {
    // An urgency that starts during a blink takes over the band; the blink stops here without
    // touching the colour.
    if (urgent_) return;
    if (n <= 0) {
        bande_.configurer({{"-bg", PAPIER_HAUT}});
        return;
    }
    bande_.configurer({{"-bg", n % 2 ? ROUGE : PAPIER_HAUT}});
    minuteries_.apres(PAS_CLIGNOTEMENT_MS, [this, n] { _clignoter(n - 1); });
}

void Alertes::urgence(bool active) {
    // Repeating the current state does nothing, so the beat is not restarted. While ecoute_ is set
    // the request is dropped altogether and urgent_ keeps its value.
    if (active == urgent_ || ecoute_) return;
    urgent_ = active;
    // Cancelled in both directions, so two beats cannot run at once.
    tk_.annuler(urgent_apres_);
    if (active)
        _battre();
    else
        bande_.configurer({{"-bg", PAPIER_HAUT}});
}

void Alertes::_battre() {
    if (!urgent_) return;
    // The next colour comes from the one shown, with no counter: a band left red by a blink turns
    // plain first.
    bande_.configurer({{"-bg", bande_.option("-bg") == ROUGE ? PAPIER_HAUT : ROUGE}});
    urgent_apres_ = minuteries_.apres(BATTEMENT_MS, [this] {
        urgent_apres_.reset();
        _battre();
    });
}

}  // namespace qova::ui
