#include "ui/bouton.h"

namespace qova::ui {
namespace {

// The tag every flat button carries for its hover colours. One binding of the tag serves all
// of them: bound on each button, the two colours cost two Tcl commands and event handlers per
// button, and a page of the list holds dozens of buttons.
constexpr const char* SURVOL = "QovaBoutonPlat";

void lier_survol(tk::Interpreteur& tk) {
    if (!tk.eval({"bind", SURVOL, "<Enter>"}).empty()) return;
    auto colorer = [&tk](const std::string& chemin, const std::string& couleur) {
        tk::Widget(tk, chemin).configurer({{"-bg", couleur}});
    };
    tk.eval({"bind", SURVOL, "<Enter>",
             tk.script_liaison(
                 [colorer](const tk::Evenement& e) { colorer(e.widget, PAPIER_HAUT); }, {})});
    // Back to its parent's colour, which is the button's own at rest.
    tk.eval({"bind", SURVOL, "<Leave>",
             tk.script_liaison(
                 [colorer, &tk](const tk::Evenement& e) {
                     colorer(e.widget,
                             tk.eval({tk.eval({"winfo", "parent", e.widget}), "cget", "-bg"}));
                 },
                 {})});
}

}  // namespace

tk::Widget _bouton(const tk::Widget& parent, const std::string& texte, const std::string& couleur,
                   std::function<void()> action, const std::string& police) {
    auto& tk = parent.interpreteur();
    auto bouton = parent.enfant("label", {{"-text", texte},
                                          {"-fg", couleur},
                                          {"-bg", parent.option("-bg")},
                                          {"-font", police},
                                          {"-cursor", "hand2"},
                                          {"-padx", 4},
                                          {"-bd", 0},
                                          {"-highlightthickness", 0}});
    bouton.lier("<Button-1>", [action = std::move(action)](const tk::Evenement&) { action(); });
    lier_survol(tk);
    auto etiquettes = tk::elements(tk, tk.eval({"bindtags", bouton.chemin()}));
    etiquettes.insert(etiquettes.begin() + 1, SURVOL);
    tk.eval({"bindtags", bouton.chemin(), tk::liste(etiquettes)});
    return bouton;
}

}  // namespace qova::ui
