/*
 * Wraps a Tcl/Tk interpreter. C++ sends commands as word lists through eval, and Tk calls back
 * through generated commands and timers. A Tcl failure becomes ErreurTk on the C++ side; an
 * exception from an action is caught before it reaches Tcl's C frames and becomes a Tcl error,
 * which erreur_fond logs when it surfaces in the event loop. Pending timers belong to minuteurs_,
 * and the entry leaves that map before its action runs.
 */
#include "ui/tk/interpreteur.h"

#include <cstdlib>
#include <exception>

#include <tcl.h>
#include <tk.h>

#include "platform/system/journal.h"
#include "ui/tk/conversion.h"
#include "ui/tk/focus_affichage.h"
#include "ui/tk/poste.h"

namespace qova::ui::tk {

// Tcl holds the raw address of an entry as callback data, so entries are allocated one by one and
// must not be freed while their Tcl timer is still set.
struct Interpreteur::EntreeMinuteur {
    Interpreteur* interpreteur;
    std::uint64_t id;
    int ms;
    Tcl_TimerToken jeton;  // null while timers are frozen
    Action action;
};

namespace {

// Must be called from inside a catch block: the bare throw raises the current exception again to
// find its type, and with none it would end the process.
std::string message_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "exception inconnue";
    }
}

// `interp bgerror` handler: Tk's default opens a modal dialog, which would hang a run
// without anyone in front of it. The error is logged with its trace and the loop goes on.
int erreur_fond(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    // objv[1] is the message and objv[2] the return options; the trace found under -errorinfo
    // replaces the message when there is one.
    std::string trace = objc > 1 ? detail::depuis_obj(objv[1]) : std::string();
    if (objc > 2) {
        Tcl_Obj* cle = Tcl_NewStringObj("-errorinfo", -1);
        Tcl_IncrRefCount(cle);
        Tcl_Obj* info = nullptr;
        if (Tcl_DictObjGet(interp, objv[2], cle, &info) == TCL_OK && info)
            trace = detail::depuis_obj(info);
        Tcl_DecrRefCount(cle);
    }
    platform::journal("pinlet")->error("erreur d'interface\n{}", trace);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

// Shared, so that a command deleted while it runs (a button destroying its own dialog) keeps
// its closure alive until it returns.
struct Commande {
    std::shared_ptr<ActionArguments> action;
};

// objv[0] is the command's own name, so the action receives the words from objv[1] on.
int appeler_commande(ClientData donnees, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(objc > 0 ? objc - 1 : 0));
    for (int i = 1; i < objc; ++i) arguments.push_back(detail::depuis_obj(objv[i]));
    try {
        // After the action has run, donnees may already be freed, so nothing below may read it.
        auto action = static_cast<Commande*>(donnees)->action;
        (*action)(arguments);
    } catch (...) {
        Tcl_SetObjResult(interp, detail::vers_obj(std::string_view(message_exception())));
        return TCL_ERROR;
    }
    return TCL_OK;
}

// Tcl calls this when the command goes away, whether deleted by name or along with its
// interpreter.
void supprimer_commande(ClientData donnees) {
    delete static_cast<Commande*>(donnees);
}

// Deletes a widget's commands with the widget, so repaints do not pile up commands.
struct Lien {
    Tcl_Interp* interp;
    std::string nom;
};

// The structure mask also reports moves, resizes and mapping, hence the filter. The Lien frees
// itself at the window's end, after its last use.
void widget_evenement(ClientData donnees, XEvent* evenement) {
    if (evenement->type != DestroyNotify) return;
    auto* lien = static_cast<Lien*>(donnees);
    Tcl_DeleteCommand(lien->interp, lien->nom.c_str());
    delete lien;
}

int entier(const std::string& texte) {
    return static_cast<int>(std::strtol(texte.c_str(), nullptr, 10));
}

void verifier(Tcl_Interp* interp, int code, const char* etape) {
    if (code != TCL_OK) throw ErreurTk(std::string(etape) + " : " + detail::resultat(interp));
}

// Every new label or button first takes Tk's default font, then the one it is given. When
// nothing else holds the default font, Tk frees it there and builds it again for the next
// widget, and on X11 each build sorts every installed font into a fallback list: a hundred
// rows cost a hundred sorts. Held for the interpreter's life, it is built once.
Tk_Font garder_police(Tcl_Interp* interp, const char* nom) {
    Tcl_Obj* obj = Tcl_NewStringObj(nom, -1);
    Tcl_IncrRefCount(obj);
    Tk_Font police = Tk_AllocFontFromObj(interp, Tk_MainWindow(interp), obj);
    Tcl_DecrRefCount(obj);
    // A failed allocation returns null and leaves a message in the interpreter; it is cleared, and
    // the destructor tests for null.
    Tcl_ResetResult(interp);
    return police;
}

}  // namespace

Interpreteur::Interpreteur(const std::string& ecran) {
    detail::initialiser_tcl();
    interp_ = Tcl_CreateInterp();
    try {
        verifier(interp_, Tcl_Init(interp_), "Tcl_Init");
        Tcl_SetSystemEncoding(interp_, "utf-8");
        // Tk_Init reads its options (-display, -name) from the global argv.
        Mots options{"-name", "qova-memo"};
        // Placed in front, giving -display, the screen, -name, qova-memo.
        if (!ecran.empty()) options.insert(options.begin(), {"-display", ecran});
        Tcl_Obj* argv = Tcl_NewListObj(0, nullptr);
        for (const auto& mot : options)
            Tcl_ListObjAppendElement(nullptr, argv, detail::vers_obj(mot));
        Tcl_SetVar2Ex(interp_, "argv", nullptr, argv, TCL_GLOBAL_ONLY);
        Tcl_SetVar2Ex(interp_, "argc", nullptr, Tcl_NewIntObj(static_cast<int>(options.size())),
                      TCL_GLOBAL_ONLY);
        verifier(interp_, Tk_Init(interp_), "Tk_Init");
        // Tk's `send` lets any client of the display run Tcl (and so any program) in this
        // process; nothing here uses it, and removing the command also unregisters the name.
        eval({"rename", "send", ""});
        Tcl_CreateObjCommand(interp_, "::qova_erreur_fond", erreur_fond, nullptr, nullptr);
        eval({"interp", "bgerror", "", "::qova_erreur_fond"});
        // Tk maps the main window once the loop is idle, so withdrawing it now keeps it from
        // flashing up.
        eval({"wm", "withdraw", "."});
        if (!proteger_focus_affichage(interp_))
            platform::journal("pinlet.focus")
                ->debug("Tk {} : suivi du focus détruit non installé", patchlevel());
        police_defaut_ = garder_police(interp_, "TkDefaultFont");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the interpreter is deleted here.
        Tcl_DeleteInterp(interp_);
        throw;
    }
    // Tcl ties an interpreter to the thread that created it, and that thread is the one given to
    // Poste.
    poste_ = std::make_shared<Poste>(interp_, Tcl_GetCurrentThread());
}

// The order matters: Poste is shut down first, timers are cancelled before their entries are
// freed, the font is released while the main window exists, the windows go before the focus
// handler that watches their destruction, and the interpreter goes last.
Interpreteur::~Interpreteur() {
    poste_->eteindre();
    for (auto& [id, entree] : minuteurs_) Tcl_DeleteTimerHandler(entree->jeton);
    minuteurs_.clear();
    if (police_defaut_) Tk_FreeFont(police_defaut_);
    essayer({"destroy", "."});
    retirer_protection_focus(interp_);
    Tcl_DeleteInterp(interp_);
}

// The words go to Tcl already separated, with no parsing, so spaces, $ or brackets in a text stay
// literal. A word that the command itself treats as a script is still evaluated.
std::string Interpreteur::eval(const Mots& mots) {
    std::vector<Tcl_Obj*> objv;
    objv.reserve(mots.size());
    for (const auto& mot : mots) {
        objv.push_back(detail::vers_obj(mot));
        // Without a reference of our own, the command could free a word while it is still in use.
        Tcl_IncrRefCount(objv.back());
    }
    int code = Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    for (auto* obj : objv) Tcl_DecrRefCount(obj);
    std::string resultat = detail::resultat(interp_);
    if (code != TCL_OK) throw ErreurTk(resultat);
    return resultat;
}

// Suits clean-up code such as the destructor, where a failure must not throw; an empty optional
// means failure, an empty string a command without result.
std::optional<std::string> Interpreteur::essayer(const Mots& mots) noexcept {
    try {
        return eval(mots);
    } catch (...) {
        return std::nullopt;
    }
}

// The counter makes names unique. With an owner, the command is deleted along with that widget;
// without one, it lasts until it is deleted by name or the interpreter goes.
std::string Interpreteur::commande(ActionArguments action, const std::string& proprietaire) {
    std::string nom = "::qova_cb" + std::to_string(prochaine_commande_++);
    Tcl_CreateObjCommand(interp_, nom.c_str(), appeler_commande,
                         new Commande{std::make_shared<ActionArguments>(std::move(action))},
                         supprimer_commande);
    if (!proprietaire.empty()) {
        Tk_Window fenetre = Tk_NameToWindow(interp_, proprietaire.c_str(), Tk_MainWindow(interp_));
        if (!fenetre) {
            // The command is already registered at this point and would otherwise remain with no
            // widget to delete it.
            Tcl_DeleteCommand(interp_, nom.c_str());
            throw ErreurTk("fenêtre inconnue : " + proprietaire);
        }
        Tk_CreateEventHandler(fenetre, StructureNotifyMask, widget_evenement,
                              new Lien{interp_, nom});
    }
    return nom;
}

// The fields listed at the end and the indices read in the lambda must change together: %D is the
// fifth, so a.at(4). A missing word makes at() throw, which appeler_commande reports as a Tcl
// error.
std::string Interpreteur::script_liaison(ActionEvenement action, const std::string& proprietaire) {
    auto nom = commande(
        [action = std::move(action)](const std::vector<std::string>& a) {
            Evenement e;
            e.x_racine = entier(a.at(0));
            e.y_racine = entier(a.at(1));
            e.x = entier(a.at(2));
            e.y = entier(a.at(3));
            e.delta = entier(a.at(4));
            e.largeur = entier(a.at(5));
            e.hauteur = entier(a.at(6));
            e.etat = static_cast<unsigned>(entier(a.at(7)));
            e.caractere = a.at(8);
            e.touche = a.at(9);
            e.widget = a.at(10);
            action(e);
        },
        proprietaire);
    return nom + " %X %Y %x %y %D %w %h %s %A %K %W";
}

Minuteur Interpreteur::apres(int ms, Action action) {
    auto id = prochain_minuteur_++;
    auto entree =
        std::make_unique<EntreeMinuteur>(EntreeMinuteur{this, id, ms, nullptr, std::move(action)});
    // While figes_ is set, the entry is recorded without a Tcl timer and runs only through echoir.
    if (!figes_) entree->jeton = Tcl_CreateTimerHandler(ms, minuteur_echu, entree.get());
    minuteurs_.emplace(id, std::move(entree));
    return Minuteur{id};
}

void Interpreteur::minuteur_echu(void* donnees) {
    auto* brut = static_cast<EntreeMinuteur*>(donnees);
    Interpreteur* self = brut->interpreteur;
    // Taken out of the map before running, so an action that cancels its own timer finds nothing
    // to free; the node keeps the closure alive until this function returns.
    auto noeud = self->minuteurs_.extract(brut->id);
    if (noeud.empty()) return;
    try {
        noeud.mapped()->action();
    } catch (...) {
        self->signaler_erreur(message_exception());
    }
}

// The handle is emptied even if the timer has already fired. Ids come from a counter, so an old
// handle does not match a newer timer.
void Interpreteur::annuler(std::optional<Minuteur>& minuteur) {
    if (!minuteur) return;
    if (auto trouve = minuteurs_.find(minuteur->id); trouve != minuteurs_.end()) {
        Tcl_DeleteTimerHandler(trouve->second->jeton);
        minuteurs_.erase(trouve);
    }
    minuteur.reset();
}

std::vector<std::pair<Minuteur, int>> Interpreteur::minuteurs_en_attente() const {
    std::vector<std::pair<Minuteur, int>> out;
    // The number is the delay asked for, not the time left.
    for (const auto& [id, entree] : minuteurs_) out.emplace_back(Minuteur{id}, entree->ms);
    return out;
}

bool Interpreteur::echoir(Minuteur minuteur) {
    auto trouve = minuteurs_.find(minuteur.id);
    if (trouve == minuteurs_.end()) return false;
    // Cancelled first, since the entry is freed by the call below and Tcl would later fire with
    // its old address.
    Tcl_DeleteTimerHandler(trouve->second->jeton);
    minuteur_echu(trouve->second.get());
    return true;
}

// Tcl takes the message from the interpreter's result and calls the handler later, from the event
// loop.
void Interpreteur::signaler_erreur(const std::string& message) noexcept {
    Tcl_SetObjResult(interp_, detail::vers_obj(std::string_view(message)));
    Tcl_BackgroundException(interp_, TCL_ERROR);
}

void Interpreteur::boucle() {
    // Reset on entry, so quitter acts only on a loop already running; the flag is read again after
    // the current event.
    fin_ = false;
    while (!fin_ && Tk_GetNumMainWindows() > 0) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

void Interpreteur::quitter() {
    fin_ = true;
}

// Runs a nested event loop: other callbacks run during the wait and may destroy widgets the caller
// is using.
void Interpreteur::attendre(std::chrono::milliseconds duree) {
    bool fini = false;
    Tcl_TimerToken jeton = Tcl_CreateTimerHandler(
        static_cast<int>(duree.count()), [](ClientData d) { *static_cast<bool*>(d) = true; },
        &fini);
    while (!fini) Tcl_DoOneEvent(TCL_ALL_EVENTS);
    Tcl_DeleteTimerHandler(jeton);
}

void Interpreteur::traiter_evenements() {
    // Covers idle work too, so pending redraws and layout are done on return; it stops when
    // nothing is ready.
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
    }
}

bool Interpreteur::x11() noexcept {
    return essayer({"tk", "windowingsystem"}).value_or("") == "x11";
}

void* Interpreteur::affichage_x11() noexcept {
    // Tk has a Display structure on other systems too, but there it is no real X connection.
    if (!x11()) return nullptr;
    Tk_Window principale = Tk_MainWindow(interp_);
    return principale ? static_cast<void*>(Tk_Display(principale)) : nullptr;
}

std::string Interpreteur::patchlevel() {
    return eval({"info", "patchlevel"});
}

}  // namespace qova::ui::tk
