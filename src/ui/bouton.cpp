#include "ui/bouton.h"

namespace qova::ui {

tk::Widget _bouton(const tk::Widget& parent, const std::string& texte, const std::string& couleur,
                   std::function<void()> action, const std::string& police,
                   const std::string& fond) {
    auto bouton = parent.enfant("label", {{"-text", texte},
                                          {"-fg", couleur},
                                          {"-bg", fond},
                                          {"-font", police},
                                          {"-cursor", "hand2"},
                                          {"-padx", 4},
                                          {"-bd", 0},
                                          {"-highlightthickness", 0}});
    bouton.lier("<Button-1>", [action = std::move(action)](const tk::Evenement&) { action(); });
    bouton.lier("<Enter>", [bouton](const tk::Evenement&) {
        bouton.configurer({{"-bg", PAPIER_HAUT}});
    });
    bouton.lier("<Leave>", [bouton, fond](const tk::Evenement&) {
        bouton.configurer({{"-bg", fond}});
    });
    return bouton;
}

}  // namespace qova::ui
