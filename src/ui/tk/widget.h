#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/interpreteur.h"

namespace qova::ui::tk {

// A Tk widget named by its path. A light value: copying it copies the name, not the widget.
// Every option value is one word of the command, whatever text it holds.
class Widget {
  public:
    Widget() = default;
    Widget(Interpreteur& interpreteur, std::string chemin)
        : interp_(&interpreteur), chemin_(std::move(chemin)) {}

    // Creates a child widget of the given Tk class command ("frame", "label", "canvas"...).
    Widget enfant(std::string_view type, const Options& options = {}) const;

    // Runs a widget command: `appel({"yview", "scroll", 2, "units"})` is `.w yview scroll 2 units`.
    std::string appel(const Mots& mots) const;
    void configurer(const Options& options) const;
    std::string option(std::string_view nom) const;

    void pack(const Options& options = {}) const;
    void pack_oublier() const;
    void place(const Options& options) const;
    void grid(const Options& options) const;

    // Binds an event sequence ("<ButtonPress-1>") of this widget to `action`; with
    // `interrompre`, the widget's class bindings (the key's own effect) do not run after it.
    void lier(std::string_view sequence, ActionEvenement action, bool interrompre = false) const;

    void detruire() const;
    bool existe() const;
    std::vector<Widget> enfants() const;
    // `winfo <quoi>` read as an integer (width, height, rootx, viewable...).
    int winfo(std::string_view quoi) const;
    std::string classe() const;

    Interpreteur& interpreteur() const { return *interp_; }
    const std::string& chemin() const { return chemin_; }
    explicit operator bool() const { return interp_ != nullptr; }
    bool operator==(const Widget& autre) const { return chemin_ == autre.chemin_; }

  private:
    Interpreteur* interp_ = nullptr;
    std::string chemin_;
};

// Appends options to a word vector.
void ajouter_options(Mots& mots, const Options& options);

// `font create` with the given options; returns the font's name.
std::string creer_police(Interpreteur& interpreteur, const Options& options);
// The font families the system offers.
std::vector<std::string> familles_polices(Interpreteur& interpreteur);
// A proper Tcl list of the given elements, for options that take one (-values).
std::string liste(const std::vector<std::string>& elements);
// Splits a Tcl list into its elements.
std::vector<std::string> elements(Interpreteur& interpreteur, const std::string& liste);

}  // namespace qova::ui::tk
