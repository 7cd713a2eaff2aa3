/*
 * Turns widget operations into word vectors run by the interpreter, whose ErreurTk passes through
 * to the caller. A Widget holds just an interpreter pointer and a path, while Tk keeps the real
 * state, which is why even configuring is const. The list helpers at the end convert between C++
 * strings and Tcl lists, and enfants and familles_polices use them to split Tcl's replies.
 */
#include "ui/tk/widget.h"

#include <cstdlib>

#include <tcl.h>

#include "ui/tk/conversion.h"

namespace qova::ui::tk {

void ajouter_options(Mots& mots, const Options& options) {
    for (const auto& [nom, valeur] : options) {
        mots.emplace_back(nom);
        mots.push_back(valeur);
    }
}

Widget Widget::enfant(std::string_view type, const Options& options) const {
    // Shared by all parents and never reset, so a destroyed widget's name is not reused. It is not
    // atomic: call on the interpreter's thread.
    static unsigned long compteur = 0;
    // The root's path is already the separator, so it is dropped: the first child of "." is ".w1",
    // and a child of that could be ".w1.w2".
    std::string nom =
        (chemin_ == "." ? std::string() : chemin_) + ".w" + std::to_string(++compteur);
    Mots mots{std::string(type), nom};
    ajouter_options(mots, options);
    interp_->eval(mots);
    return Widget(*interp_, nom);
}

std::string Widget::appel(const Mots& mots) const {
    Mots complet{chemin_};
    complet.insert(complet.end(), mots.begin(), mots.end());
    return interp_->eval(complet);
}

void Widget::configurer(const Options& options) const {
    Mots mots{"configure"};
    ajouter_options(mots, options);
    appel(mots);
}

std::string Widget::option(std::string_view nom) const {
    return appel({"cget", std::string(nom)});
}

void Widget::pack(const Options& options) const {
    Mots mots{"pack", chemin_};
    ajouter_options(mots, options);
    interp_->eval(mots);
}

void Widget::pack_oublier() const {
    interp_->eval({"pack", "forget", chemin_});
}

void Widget::grid(const Options& options) const {
    Mots mots{"grid", chemin_};
    ajouter_options(mots, options);
    interp_->eval(mots);
}

void Widget::place(const Options& options) const {
    Mots mots{"place", chemin_};
    ajouter_options(mots, options);
    interp_->eval(mots);
}

void Widget::lier(std::string_view sequence, ActionEvenement action, bool interrompre) const {
    auto script = interp_->script_liaison(std::move(action), chemin_);
    // The newline makes break a second command rather than an extra argument of the first. It ends
    // the event's processing before the later binding tags.
    interp_->eval(
        {"bind", chemin_, std::string(sequence), interrompre ? script + "\nbreak" : script});
}

void Widget::detruire() const {
    // A failure is swallowed, unlike in the other commands here.
    interp_->essayer({"destroy", chemin_});
}

bool Widget::existe() const {
    // A default-constructed widget has no interpreter and answers false; the methods that run
    // commands need one.
    return interp_ && interp_->eval({"winfo", "exists", chemin_}) == "1";
}

std::vector<Widget> Widget::enfants() const {
    std::vector<Widget> resultat;
    for (auto& nom : elements(*interp_, interp_->eval({"winfo", "children", chemin_})))
        resultat.emplace_back(*interp_, std::move(nom));
    return resultat;
}

int Widget::winfo(std::string_view quoi) const {
    // Text that does not start with a decimal number reads as 0.
    return static_cast<int>(
        std::strtol(interp_->eval({"winfo", std::string(quoi), chemin_}).c_str(), nullptr, 10));
}

std::string Widget::classe() const {
    return interp_->eval({"winfo", "class", chemin_});
}

std::string creer_police(Interpreteur& interpreteur, const Options& options) {
    Mots mots{"font", "create"};
    ajouter_options(mots, options);
    return interpreteur.eval(mots);
}

std::vector<std::string> familles_polices(Interpreteur& interpreteur) {
    return elements(interpreteur, interpreteur.eval({"font", "families"}));
}

// Tcl does the quoting: "a b" and "c" give "{a b} c", which elements splits back into two.
std::string liste(const std::vector<std::string>& elements) {
    Tcl_Obj* obj = Tcl_NewListObj(0, nullptr);
    // New objects start with no reference; this one keeps the list alive until its text is copied
    // out.
    Tcl_IncrRefCount(obj);
    for (const auto& e : elements)
        Tcl_ListObjAppendElement(nullptr, obj, detail::vers_obj(std::string_view(e)));
    std::string resultat = detail::depuis_obj(obj);
    Tcl_DecrRefCount(obj);
    return resultat;
}

std::vector<std::string> elements(Interpreteur& interpreteur, const std::string& liste) {
    Tcl_Obj* obj = detail::vers_obj(std::string_view(liste));
    Tcl_IncrRefCount(obj);
    int n = 0;
    Tcl_Obj** objv = nullptr;
    std::vector<std::string> resultat;
    // objv points into the list's own storage, so the strings are copied before the release. Text
    // that is not a valid list gives an empty vector.
    if (Tcl_ListObjGetElements(interpreteur.brut(), obj, &n, &objv) == TCL_OK)
        for (int i = 0; i < n; ++i) resultat.push_back(detail::depuis_obj(objv[i]));
    Tcl_DecrRefCount(obj);
    return resultat;
}

}  // namespace qova::ui::tk
