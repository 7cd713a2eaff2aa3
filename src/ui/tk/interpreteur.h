#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Tcl's own types, declared here so that no header outside src/ui/tk pulls in tcl.h.
struct Tcl_Interp;
struct Tcl_Obj;
struct Tk_Font_;

namespace qova::ui::tk {

// A Tcl command that failed; carries Tcl's message.
class ErreurTk : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One word of a command: text (UTF-8), an integer or a real. Text always travels as one
// word, so whatever a user typed is shown as is and never runs as script.
using Valeur = std::variant<std::string, long long, double>;
using Mots = std::vector<Valeur>;
// Widget or font options, in order: {"-bg", "#FFE97A"}, {"-padx", 4}.
using Options = std::vector<std::pair<std::string, Valeur>>;

// The event fields a binding receives (absent fields are 0 or empty).
struct Evenement {
    int x_racine = 0, y_racine = 0;  // pointer on the screen (%X %Y)
    int x = 0, y = 0;                // pointer in the widget (%x %y)
    int delta = 0;                   // wheel (%D)
    int largeur = 0, hauteur = 0;    // new size for <Configure> (%w %h)
    unsigned etat = 0;               // modifier state (%s)
    std::string caractere;           // %A
    std::string touche;              // keysym, %K
    std::string widget;              // %W
};

using Action = std::function<void()>;
using ActionEvenement = std::function<void(const Evenement&)>;
using ActionArguments = std::function<void(const std::vector<std::string>&)>;

// A pending timer; a copy of it cancels the same timer.
struct Minuteur {
    std::uint64_t id = 0;
    bool operator==(const Minuteur&) const = default;
};

class Poste;

// The Tcl/Tk interpreter of the user-interface thread: Tcl and Tk started, utf-8 as system
// encoding, background errors logged instead of shown in a dialog, root window withdrawn.
// Everything except `poste()` must be called on the thread that built it.
class Interpreteur {
  public:
    // `ecran` selects an X display (":5"); empty means $DISPLAY.
    explicit Interpreteur(const std::string& ecran = {});
    ~Interpreteur();
    Interpreteur(const Interpreteur&) = delete;
    Interpreteur& operator=(const Interpreteur&) = delete;

    // Runs one command given as words; returns its result. Throws ErreurTk.
    std::string eval(const Mots& mots);
    // The same, returning nothing when the command fails (for best-effort calls).
    std::optional<std::string> essayer(const Mots& mots) noexcept;

    // Registers a fresh Tcl command running `action` with its arguments; returns its name.
    // Tied to widget `proprietaire`, the command is deleted when that widget is destroyed.
    std::string commande(ActionArguments action, const std::string& proprietaire = {});
    // A script (a proper Tcl list) for `bind` that hands the event fields to `action`.
    std::string script_liaison(ActionEvenement action, const std::string& proprietaire);

    // Runs `action` once after `ms` milliseconds on this thread.
    Minuteur apres(int ms, Action action);
    // Cancels a pending timer; a timer that already fired or was cancelled is ignored.
    void annuler(std::optional<Minuteur>& minuteur);

    // For tests that drive time themselves rather than race it: timers made after this call
    // never fire by themselves, only through `echoir`.
    void figer_minuteurs() { figes_ = true; }
    // Every pending timer with its delay in milliseconds, oldest first.
    std::vector<std::pair<Minuteur, int>> minuteurs_en_attente() const;
    // Runs a pending timer now, as if its delay had passed; false when it is not pending.
    bool echoir(Minuteur minuteur);

    // The handle other threads use to post functions to this thread.
    std::shared_ptr<Poste> poste() const { return poste_; }

    // Runs the event loop until `quitter`.
    void boucle();
    void quitter();
    // Serves events for the given time (tests and short waits).
    void attendre(std::chrono::milliseconds duree);
    // Serves every pending event without waiting (`update`).
    void traiter_evenements();

    bool x11() noexcept;
    // The X display connection Tk draws on (an Xlib `Display*`), null when not on X11. Calls
    // that must reach the same server as the window use it rather than $DISPLAY.
    void* affichage_x11() noexcept;
    std::string patchlevel();

    Tcl_Interp* brut() const { return interp_; }

    // Used by the C callbacks.
    void signaler_erreur(const std::string& message) noexcept;

  private:
    struct EntreeMinuteur;
    static void minuteur_echu(void* donnees);

    Tcl_Interp* interp_ = nullptr;
    Tk_Font_* police_defaut_ = nullptr;
    std::shared_ptr<Poste> poste_;
    std::uint64_t prochain_minuteur_ = 1;
    std::uint64_t prochaine_commande_ = 1;
    std::map<std::uint64_t, std::unique_ptr<EntreeMinuteur>> minuteurs_;
    bool figes_ = false;
    bool fin_ = false;
};

}  // namespace qova::ui::tk
