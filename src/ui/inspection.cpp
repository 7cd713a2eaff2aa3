/*
 * Writes a snapshot of the widget tree to a file when the environment names one. The work is done
 * by a Tcl procedure that walks the tree breadth first from the root window, gathers its lines in
 * a list and writes them in one go. Tabs and line breaks inside texts become spaces, so that each
 * record keeps to one line and its columns stay aligned. The C++ side only finds the path, defines
 * the procedure when needed and calls it.
 */
#include "ui/inspection.h"

#include <cstdlib>
#include <string>

#include "ui/tk/interpreteur.h"

namespace qova::ui {
namespace {

// A fixed script: the widget texts it reads are only written to the file, never evaluated.
constexpr const char* PROCEDURE = R"tcl(
    set lignes {}
    set a_voir [list .]
    while {[llength $a_voir]} {
        set w [lindex $a_voir 0]
        set a_voir [lrange $a_voir 1 end]
        lappend a_voir {*}[winfo children $w]
        set texte ""
        catch {set texte [$w cget -text]}
        set famille ""
        catch {set famille [font actual [$w cget -font] -family]}
        lappend lignes [join [list $w [winfo class $w] [winfo viewable $w] \
            [winfo rootx $w] [winfo rooty $w] [winfo width $w] [winfo height $w] \
            [string map [list \n " " \t " "] $texte] $famille] \t]
        # What a text box holds, on a line of its own: no widget's text to search among.
        if {[winfo class $w] eq "Text"} {
            lappend lignes [join [list contenu $w \
                [string map [list \n " " \t " "] [$w get 1.0 {end - 1 chars}]]] \t]
        }
        # Menu entries are no widgets: one line each, placed inside their menu.
        if {[winfo class $w] eq "Menu" && [$w index end] ne "none"} {
            set fin [$w index end]
            for {set i 0} {$i <= $fin} {incr i} {
                set haut [$w yposition $i]
                set bas [expr {$i < $fin ? [$w yposition [expr {$i + 1}]] : [winfo height $w]}]
                set etiquette ""
                catch {set etiquette [$w entrycget $i -label]}
                lappend lignes [join [list $w#$i [$w type $i] [winfo viewable $w] \
                    [winfo rootx $w] [expr {[winfo rooty $w] + $haut}] [winfo width $w] \
                    [expr {$bas - $haut}] [string map [list \n " " \t " "] $etiquette]] \t]
            }
        }
    }
    # Where the keyboard goes: typing before the focus arrived would be lost.
    lappend lignes [join [list focus [focus]] \t]
    set f [open $chemin.tmp w]
    fconfigure $f -encoding utf-8
    puts $f [join $lignes \n]
    close $f
    file rename -force $chemin.tmp $chemin
)tcl";

// An empty variable counts as unset. The pointer belongs to the environment, so callers use it at
// once and do not keep it.
const char* fichier_inspection() {
    const char* chemin = std::getenv("QOVA_INSPECTION");
    return chemin && *chemin ? chemin : nullptr;
}

}  // namespace

bool inspection_demandee() {
    return fichier_inspection() != nullptr;
}

void inspecter_si_demande(tk::Interpreteur& interp) {
    const char* chemin = fichier_inspection();
    if (!chemin) return;
    // The procedure lives in the interpreter: the first call defines it and later ones find it
    // there. Its body is the same for every call, because the path comes in as its argument.
    if (interp.eval({"info", "procs", "::qova_inspecter"}).empty())
        interp.eval({"proc", "::qova_inspecter", "chemin", PROCEDURE});
    interp.eval({"::qova_inspecter", std::string(chemin)});
}

}  // namespace qova::ui
