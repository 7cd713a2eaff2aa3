#include "app/ligne_commande.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <string_view>

#include "core/branding.h"

namespace qova::app {
namespace {

// What `note` declares beyond its name.
void completer_note(CLI::App& note, Demande& d) {
    // The words are what the parser leaves over (see mots_de_note): an option would read
    // "[a,b]" as a list and drop the brackets.
    note.allow_extras();
    note.footer("Arguments :\n  texte...                    les mots du rappel, pris tels quels");
    note.add_option("--dans", d.dans, "délai : 2m, 90s, 1h");
    note.add_option("--niveau", d.niveau)->check(CLI::IsMember({"normal", "important", "urgent"}));
}

void completer_autostart(CLI::App& autostart, Demande&) {
    autostart.get_option("etat")->check(CLI::IsMember({"on", "off", "etat"}));
}

// Each command with its help text and arguments, in the order the help lists them.
struct Commande {
    std::string_view nom;
    std::string_view aide;
    // Its one required argument, written to that field of the request.
    const char* argument = nullptr;
    std::string Demande::*champ = nullptr;
    // What else it declares.
    void (*completer)(CLI::App& sous, Demande& d) = nullptr;
};

const Commande COMMANDES[] = {
    {"run", "lance le mémo sur le bureau (défaut)"},
    {"note", "crée un rappel : qova-memo note \"appeler Jean dans 10 min\"", nullptr, nullptr,
     completer_note},
    {"afficher", "fait revenir le mémo (et les notes fermées)"},
    {"masquer", "masque le mémo, l'application continue"},
    {"liste", "liste les rappels"},
    {"terminer", "marque un rappel terminé", "id", &Demande::id},
    {"supprimer", "efface définitivement un rappel", "id", &Demande::id},
    {"export", "exporte les rappels en JSON", "chemin", &Demande::chemin},
    {"import", "importe un export JSON", "chemin", &Demande::chemin},
    {"sauvegarde", "copie cohérente de la base dans le dossier de données"},
    {"autostart", "démarrage automatique", "etat", &Demande::etat, completer_autostart},
    {"chemins", "où sont config, données, journaux"},
    {"version", "affiche le nom et la version du programme"},
    {"liens", "liens officiels QOVA-TECH dans la langue courante"},
};

// The commands named `seule`, or every one when absent.
void declarer(CLI::App& app, Demande& d, std::optional<std::string_view> seule) {
    for (const auto& c : COMMANDES) {
        if (seule && c.nom != *seule) continue;
        auto* sous = app.add_subcommand(std::string(c.nom), std::string(c.aide));
        if (c.argument) sous->add_option(c.argument, d.*c.champ)->required();
        if (c.completer) c.completer(*sous, d);
    }
    app.require_subcommand(0, 1);
}

// The command named by the first argument, when it names one.
std::optional<std::string_view> commande_nommee(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    for (const auto& c : COMMANDES)
        if (c.nom == arguments.front()) return c.nom;
    return std::nullopt;
}

// The "Usage:" line of a help text (of the sub-command that failed, when one was named).
std::string ligne_usage(const std::string& aide) {
    const auto debut = aide.find("Usage:");
    if (debut == std::string::npos) return {};
    const auto fin = aide.find('\n', debut);
    return aide.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut + 1);
}

// The parser's own English message, after a French sentence naming the fault.
std::string en_francais(const CLI::ParseError& e) {
    const std::string texte = " (" + std::string(e.what()) + ")";
    if (dynamic_cast<const CLI::RequiredError*>(&e)) return "argument obligatoire manquant" + texte;
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) return "argument inattendu" + texte;
    if (dynamic_cast<const CLI::ValidationError*>(&e)) return "valeur refusée" + texte;
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e))
        return "nombre d'arguments incorrect" + texte;
    return "ligne de commande invalide" + texte;
}

// `note`'s words exactly as typed, in order; at least one, and no unknown option.
std::vector<std::string> mots_de_note(const CLI::App& note) {
    auto mots = note.remaining();
    if (mots.empty()) throw CLI::RequiredError("texte");
    for (const auto& mot : mots)
        if (mot.starts_with("--")) throw CLI::ExtrasError({mot});
    return mots;
}

// Fills `d`, which the parser's options write to, with the request the arguments make, parsed
// with the commands `seule` names (all when absent). Throws what the parser throws; `app` then
// holds what help and usage need.
void lire(CLI::App& app, Demande& d, const std::vector<std::string>& arguments,
          std::optional<std::string_view> seule) {
    declarer(app, d, seule);
    // CLI11 reads its arguments from last to first.
    std::vector<std::string> inverses(arguments.rbegin(), arguments.rend());
    app.parse(inverses);
    for (const auto* sous : app.get_subcommands()) {
        d.commande = sous->get_name();
        if (d.commande == "note") d.mots = mots_de_note(*sous);
    }
}

CLI::App nouvelle_app() {
    return CLI::App{std::string(core::PRODUCT_NAME) + " " + std::string(core::VERSION),
                    "qova-memo"};
}

}  // namespace

Verdict analyser_arguments(const std::vector<std::string>& arguments, std::string& out,
                           std::string& err) {
    // Building every command costs more than parsing: a line that names one is first parsed
    // with that one alone. A sibling named after it is never entered once a command was read,
    // so the request is the same; help and errors come from the full parser below.
    if (const auto seule = commande_nommee(arguments)) {
        Demande d;
        auto app = nouvelle_app();
        try {
            lire(app, d, arguments, seule);
            return {d, 0};
        } catch (const CLI::Error&) {
        }
    }
    Demande d;
    auto app = nouvelle_app();
    try {
        lire(app, d, arguments, std::nullopt);
        return {d, 0};
    } catch (const CLI::CallForHelp& e) {
        out += app.help();
        return {std::nullopt, 0};
    } catch (const CLI::CallForAllHelp& e) {
        out += app.help("", CLI::AppFormatMode::All);
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        err += ligne_usage(app.help());
        err += "qova-memo: erreur : " + en_francais(e) + "\n";
        return {std::nullopt, 2};
    }
}

}  // namespace qova::app
