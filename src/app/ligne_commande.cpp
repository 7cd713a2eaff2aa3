#include "app/ligne_commande.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "core/branding.h"

namespace qova::app {
namespace {

// Commands in the order the help lists them, with their help texts.
void declarer(CLI::App& app, Demande& d) {
    app.add_subcommand("run", "lance le mémo sur le bureau (défaut)");
    auto* note =
        app.add_subcommand("note", "crée un rappel : pinlet note \"appeler Jean dans 10 min\"");
    // The words are what the parser leaves over (see mots_de_note): an option would read
    // "[a,b]" as a list and drop the brackets.
    note->allow_extras();
    note->footer("Arguments :\n  texte...                    les mots du rappel, pris tels quels");
    note->add_option("--dans", d.dans, "délai : 2m, 90s, 1h");
    note->add_option("--niveau", d.niveau)->check(CLI::IsMember({"normal", "important", "urgent"}));
    app.add_subcommand("afficher", "fait revenir le mémo (et les notes fermées)");
    app.add_subcommand("masquer", "masque le mémo, l'application continue");
    app.add_subcommand("liste", "liste les rappels");
    app.add_subcommand("terminer", "marque un rappel terminé")->add_option("id", d.id)->required();
    app.add_subcommand("supprimer", "efface définitivement un rappel")
        ->add_option("id", d.id)
        ->required();
    app.add_subcommand("export", "exporte les rappels en JSON")
        ->add_option("chemin", d.chemin)
        ->required();
    app.add_subcommand("import", "importe un export JSON")
        ->add_option("chemin", d.chemin)
        ->required();
    app.add_subcommand("sauvegarde", "copie cohérente de la base dans le dossier de données");
    app.add_subcommand("autostart", "démarrage automatique")
        ->add_option("etat", d.etat)
        ->required()
        ->check(CLI::IsMember({"on", "off", "etat"}));
    app.add_subcommand("chemins", "où sont config, données, journaux");
    app.add_subcommand("version");
    app.add_subcommand("liens", "liens officiels QOVA-TECH dans la langue courante");
    app.require_subcommand(0, 1);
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

}  // namespace

Verdict analyser_arguments(const std::vector<std::string>& arguments, std::string& out,
                           std::string& err) {
    Demande d;
    CLI::App app{std::string(core::PRODUCT_NAME) + " " + std::string(core::VERSION), "qova-memo"};
    declarer(app, d);
    // CLI11 reads its arguments from last to first.
    std::vector<std::string> inverses(arguments.rbegin(), arguments.rend());
    try {
        app.parse(inverses);
        if (const auto* note = app.get_subcommand("note"); note->parsed())
            d.mots = mots_de_note(*note);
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
    for (const auto* sous : app.get_subcommands()) d.commande = sous->get_name();
    return {d, 0};
}

}  // namespace qova::app
