/*
 * Carries text between UTF-8 strings and Tcl through one encoding, fetched on first use and kept
 * for the process.
 */
#include "ui/tk/conversion.h"

#include <mutex>

namespace qova::ui::tk::detail {
namespace {

Tcl_Encoding utf8() {
    static Tcl_Encoding encodage = [] {
        // Tcl must be initialised before an encoding is looked up, even if no interpreter exists
        // yet.
        initialiser_tcl();
        return Tcl_GetEncoding(nullptr, "utf-8");
    }();
    return encodage;
}

}  // namespace

void initialiser_tcl() {
    static std::once_flag fait;
    std::call_once(fait, [] { Tcl_FindExecutable(nullptr); });
}

Tcl_Obj* vers_obj(std::string_view texte) {
    Tcl_DString ds;
    Tcl_ExternalToUtfDString(utf8(), texte.data(), static_cast<int>(texte.size()), &ds);
    // Tcl copies the bytes, so the buffer can be freed. The object starts with no reference: the
    // caller takes one or passes it to a Tcl call that does.
    Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
    Tcl_DStringFree(&ds);
    return obj;
}

Tcl_Obj* vers_obj(const Valeur& valeur) {
    if (auto* texte = std::get_if<std::string>(&valeur)) return vers_obj(std::string_view(*texte));
    if (auto* entier = std::get_if<long long>(&valeur)) return Tcl_NewWideIntObj(*entier);
    return Tcl_NewDoubleObj(std::get<double>(valeur));
}

// A length of -1 reads up to the terminating null.
std::string depuis_tcl(const char* texte, int longueur) {
    Tcl_DString ds;
    Tcl_UtfToExternalDString(utf8(), texte, longueur, &ds);
    std::string resultat(Tcl_DStringValue(&ds), static_cast<std::size_t>(Tcl_DStringLength(&ds)));
    Tcl_DStringFree(&ds);
    return resultat;
}

std::string depuis_obj(Tcl_Obj* obj) {
    int longueur = 0;
    const char* texte = Tcl_GetStringFromObj(obj, &longueur);
    return depuis_tcl(texte, longueur);
}

std::string resultat(Tcl_Interp* interp) {
    // The string is a copy and outlives the next command's result.
    return depuis_obj(Tcl_GetObjResult(interp));
}

}  // namespace qova::ui::tk::detail
