// The command line, driven as a user drives it: the real program in a child process, in a
// private HOME, checking what it prints and the status it ends with.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include <fmt/format.h>

#include "cli/programme_fr.h"
#include "core/branding.h"
#include "core/temps.h"
#include "support/chemins.h"
#include "support/process.h"
#include "support/temp_home.h"

namespace qova::test {
namespace {

namespace fs = std::filesystem;

using LigneCommande = ProgrammeFr;

// One run of the program. The text is sought as a fragment of a single stream, so a message on the
// wrong stream fails the row.
struct CasStatut {
    std::vector<std::string> args;
    int status;
    std::string sortie;       // a piece of what it prints
    bool sur_erreurs = true;  // printed on stderr rather than stdout
};

// Status 2 means the command line itself was rejected and the usage shown; status 1 means it was
// understood but could not be carried out.
TEST_F(LigneCommande, StatutsDeSortie) {
    // Three ways to refuse an import: broken syntax, an unsupported format number, and the right
    // digit given as a string, which must not be converted to 1.
    ecrire_fichier(home.root() / "pas-json.json", "{ ceci n'est pas du JSON");
    ecrire_fichier(home.root() / "format2.json", R"({"format": 2, "rappels": []})");
    ecrire_fichier(home.root() / "format-texte.json", R"({"format": "1", "rappels": []})");
    // A plain file used below as if it were a directory, which makes the export fail even for
    // root, whom permissions would not stop.
    ecrire_fichier(home.root() / "un-fichier", "x");
    const std::string racine = home.root().string();
    // Unknown ids are reported on stdout despite status 1. A blank note gives 1, not 2, because
    // the argument is present and only its content is refused.
    const CasStatut cas[] = {
        {{"version"}, 0, fmt::format("{} {}\n", core::PRODUCT_NAME, core::VERSION), false},
        {{"inconnue"}, 2, "Usage"},
        {{"note"}, 2, "Usage"},
        {{"note", "x", "--niveau", "extreme"}, 2, "Usage"},
        {{"autostart", "peut-etre"}, 2, "Usage"},
        {{"terminer"}, 2, "Usage"},
        {{"export"}, 2, "Usage"},
        {{"terminer", "loc_absent"}, 1, "rappel inconnu : loc_absent\n", false},
        {{"supprimer", "loc_absent"}, 1, "rappel inconnu : loc_absent\n", false},
        {{"import", racine + "/absent.json"}, 1, "absent.json"},
        {{"import", racine + "/pas-json.json"}, 1, "pas-json.json"},
        {{"import", racine + "/format2.json"}, 1, "Format d'export inconnu"},
        {{"import", racine + "/format-texte.json"}, 1, "Format d'export inconnu"},
        {{"export", racine + "/un-fichier/export.json"},
         1,
         "écriture impossible : " + racine + "/un-fichier/export.json\n"},
        {{"note", "   "}, 1, "Un rappel doit avoir un texte"},
    };
    for (const auto& c : cas) {
        const auto r = lancer(c.args);
        // Names the row by its first two arguments, since the checks in this loop share the same
        // lines.
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE((c.sur_erreurs ? r.err : r.out).find(c.sortie), std::string::npos)
            << "out: " << r.out << "\nerr: " << r.err;
    }
}

TEST_F(LigneCommande, NoteDitCeQuIlACree) {
    auto memo = lancer({"note", "Acheter", "du", "pain"});
    ASSERT_EQ(memo.status, 0) << memo.err;
    // The words arrive as separate arguments and come back joined by single spaces. With no time
    // given, the kind is voro and the due column reads "sans heure".
    EXPECT_TRUE(std::regex_match(memo.out, std::regex("loc_[0-9a-f]{20}  voro  scheduled  "
                                                      "sans heure  Acheter du pain\n")))
        << memo.out;

    // --dans sets the due time but keeps the body the analyser separated.
    const auto avant = core::maintenant_utc();
    // The sentence says 10 minutes and the option 90 seconds: the option wins, yet "dans 10 min"
    // still leaves the body.
    auto rappel = lancer(
        {"note", "appeler", "Jean", "dans", "10", "min", "--dans", "90s", "--niveau", "urgent"});
    const auto apres = core::maintenant_utc();
    ASSERT_EQ(rappel.status, 0) << rappel.err;
    std::smatch m;
    const std::string out = rappel.out;
    ASSERT_TRUE(std::regex_match(out, m,
                                 std::regex("(loc_[0-9a-f]{20})  reminder  scheduled  "
                                            "(\\S+)  appeler Jean\n")))
        << out;
    const auto due = core::depuis_iso(m[2].str());
    ASSERT_TRUE(due);
    using std::chrono::seconds;
    // The lower bound is floored because a due time printed in whole seconds can fall below it:
    // 12:00:00.7 plus 90 s prints as 12:01:30, less than 12:01:30.7. The upper bound needs no
    // rounding, as dropping a fraction only lowers the value.
    EXPECT_GE(*due, std::chrono::floor<seconds>(avant) + seconds(90));
    EXPECT_LE(*due, apres + seconds(90));

    // A delay without digits is zero: the reminder rings at once.
    auto tout_de_suite = lancer({"note", "sortir", "--dans", "abc"});
    EXPECT_NE(tout_de_suite.out.find("  reminder  active  "), std::string::npos)
        << tout_de_suite.out;
}

TEST_F(LigneCommande, ListeAligneSansCouper) {
    // Ten characters longer than the 60 the listing shows of a body.
    const std::string long_body(70, 'x');
    // The last record gives neither status, kind, source nor due time, so its line also shows the
    // import's defaults: reminder, scheduled, local and "-".
    ecrire_fichier(home.root() / "miroir.json", R"({"format": 1, "rappels": [
        {"body": ")" + long_body + R"(", "id": "qova_core:7f3a9c2e-1111-2222-3333-444455556666",
         "source": "qova_core", "remote_id": "7f3a9c2e", "status": "active",
         "due_at": "2026-12-14T09:00:00Z", "created_at": "2026-12-01T08:00:00Z"},
        {"body": "fini", "id": "loc_00000000000000000001", "status": "done",
         "kind": "voro", "created_at": "2026-12-15T08:00:00Z"},
        {"body": "large", "id": "loc_é漢", "created_at": "2026-12-16T08:00:00Z"}]})");
    ASSERT_EQ(lancer({"import", (home.root() / "miroir.json").string()}).status, 0);
    const auto r = lancer({"liste"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto l = lignes(r.out);
    ASSERT_EQ(l.size(), 3u) << r.out;
    // The id is 46 characters, wider than its 32-column field: it is printed whole and pushes the
    // rest of the line right. The body is cut from 70 to 60.
    EXPECT_EQ(l[0],
              "qova_core:7f3a9c2e-1111-2222-3333-444455556666 reminder active    qova_core "
              "2026-12-14T09:00:00Z " +
                  std::string(60, 'x'));
    // A 24-character id gets 8 spaces of padding and 1 separator. The other fields are 8, 9, 9 and
    // 20 wide, enough for "reminder", "scheduled", "qova_core" and a full timestamp.
    EXPECT_EQ(l[1],
              "loc_00000000000000000001         voro     done      local     -"
              "                    fini");
    // Columns count what the terminal shows: a wide character takes two.
    EXPECT_EQ(l[2], "loc_é漢" + std::string(25, ' ') +
                        " reminder scheduled local     -                    large");
}

TEST_F(LigneCommande, ExportPuisImportDansUnDossierNeuf) {
    ASSERT_EQ(lancer({"note", "Acheter du pain"}).status, 0);
    ASSERT_EQ(lancer({"note", "réunion", "demain", "à", "15h"}).status, 0);
    ASSERT_EQ(lancer({"note", "appeler", "Léa", "--dans", "2h"}).status, 0);
    // An id is "loc_" plus 20 hexadecimal digits, hence the first 24 characters of the line.
    const auto id = lignes(lancer({"note", "payer le loyer"}).out).at(0).substr(0, 24);
    // Done before the export, so that a status other than the initial one has to survive the round
    // trip.
    ASSERT_EQ(lancer({"terminer", id}).out, id + " → done\n");
    const auto liste = lancer({"liste"}).out;

    const auto chemin = home.root() / "export.json";
    const auto exp = lancer({"export", chemin.string()});
    ASSERT_EQ(exp.status, 0) << exp.err;
    EXPECT_EQ(exp.out, "exporté : " + chemin.string() + "\n");
    EXPECT_NE(lire_fichier(chemin).find("\"body\": \"réunion\""), std::string::npos);

    // A second home has its own empty database, so whatever it lists can only come from the
    // imported file.
    TempHome autre;
    const auto imp = lancer({"import", chemin.string()}, autre);
    ASSERT_EQ(imp.status, 0) << imp.err;
    EXPECT_EQ(imp.out, "importés : 4\n");
    // Comparing the whole listing covers ids, kinds, statuses, due times, bodies and their order
    // at once.
    EXPECT_EQ(lancer({"liste"}, autre).out, liste);
}

// A severity said in the sentence leaves the body and is the reminder's, as --niveau would be.
TEST_F(LigneCommande, NoteLitLaGraviteDiteDansLaPhrase) {
    // At the head of the sentence and followed by a colon, the word is a severity.
    const auto r = lancer({"note", "URGENT", ":", "appeler", "le", "plombier"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  appeler le plombier\n"), std::string::npos) << r.out;
    // Here "urgent" describes the file being returned, so it must stay in the body and leave the
    // severity at normal.
    ASSERT_EQ(lancer({"note", "rendre", "le", "dossier", "urgent", "à", "Paul"}).status, 0);
    const auto chemin = home.root() / "export.json";
    ASSERT_EQ(lancer({"export", chemin.string()}).status, 0);
    const std::string exporte = lire_fichier(chemin);
    const auto plombier = exporte.find("appeler le plombier");
    const auto dossier = exporte.find("rendre le dossier urgent");
    ASSERT_NE(plombier, std::string::npos) << exporte;
    ASSERT_NE(dossier, std::string::npos) << exporte;
    // Each record's fields lie between its braces.
    const auto champ = [&](std::size_t position) {
        // Searching outwards from the body works whatever the order of the fields, but relies on
        // flat records: a nested object or a brace inside a text would cut the extract short.
        const auto debut = exporte.rfind('{', position);
        return exporte.substr(debut, exporte.find('}', position) - debut);
    };
    EXPECT_NE(champ(plombier).find("\"severity\": \"urgent\""), std::string::npos) << exporte;
    EXPECT_NE(champ(dossier).find("\"severity\": \"normal\""), std::string::npos) << exporte;
}

TEST_F(LigneCommande, SupprimerEfface) {
    const auto id = lignes(lancer({"note", "rappel à effacer"}).out).at(0).substr(0, 24);
    const auto r = lancer({"supprimer", id});
    EXPECT_EQ(r.status, 0);
    // The answer quotes the body of the deleted reminder, so the program has to read it before the
    // row is gone.
    EXPECT_EQ(r.out, id + " supprimé — rappel à effacer\n");
    // An empty store lists as no output at all, without a header or message.
    EXPECT_EQ(lancer({"liste"}).out, "");
}

TEST_F(LigneCommande, SauvegardeLisibleParSqlite) {
    ASSERT_EQ(lancer({"note", "premier"}).status, 0);
    ASSERT_EQ(lancer({"note", "second", "--dans", "1h"}).status, 0);
    const auto r = lancer({"sauvegarde"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m,
                                 std::regex("sauvegarde : (.*/backups/"
                                            "pinlet-\\d{8}-\\d{6}\\.sqlite3)\n")))
        << r.out;
    const std::string copie = m[1].str();
    // The separate sqlite3 tool reads the files, so the check does not depend on the program's own
    // database code. Its exit status is not looked at.
    const auto requete = [](const std::string& db, const std::string& sql) {
        return executer({"sqlite3", db, sql}).out;
    };
    // A fixed order lets the two results be compared as plain text.
    const std::string rangs = "SELECT id, body, status, due_at FROM reminders ORDER BY id";
    const std::string histoire = "SELECT version FROM schema_migrations ORDER BY version";
    EXPECT_EQ(requete(copie, rangs), requete(base().string(), rangs));
    // The schema history must be copied along with the reminders. A new migration adds a version
    // and means updating this list.
    EXPECT_EQ(requete(copie, histoire), "1\n2\n");
    // Two failed or empty queries would also compare equal; finding a known body proves that rows
    // were really read.
    EXPECT_NE(requete(copie, rangs).find("second"), std::string::npos);
}

TEST_F(LigneCommande, AfficherEtMasquerEcriventLeFichierDeCommandes) {
    EXPECT_EQ(lancer({"afficher"}).out, "demande envoyée\n");
    EXPECT_EQ(lancer({"masquer"}).out, "demande envoyée\n");
    // Requests are appended one per line in the order sent, so the second does not overwrite the
    // first.
    EXPECT_EQ(lire_fichier(commandes()), "afficher\nmasquer\n");
}

TEST_F(LigneCommande, CheminsEtAutostart) {
    const auto r = lancer({"chemins"});
    const auto l = lignes(r.out);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "config   : " + (home.config() / "qova-memo/config.json").string());
    EXPECT_EQ(l[1], "données  : " + base().string());
    EXPECT_EQ(l[2], "journal  : " + (home.state() / "qova-memo/logs/qova-voro.log").string());

    // Each form of the command prints the resulting state, and the later "etat" runs in a new
    // process, so the setting must have been stored.
    EXPECT_EQ(lancer({"autostart", "etat"}).out, "démarrage automatique : désactivé\n");
    EXPECT_EQ(lancer({"autostart", "on"}).out, "démarrage automatique : activé\n");
    EXPECT_EQ(lancer({"autostart", "etat"}).out, "démarrage automatique : activé\n");
    const auto entree = lire_fichier(home.config() / "autostart" / "qova-voro.desktop");
    // The entry holds the program's resolved absolute path, free of symbolic links, in quotes so
    // that a space in it does not split the command.
    EXPECT_NE(
        entree.find(std::string("Exec=\"") + fs::canonical(binaire_qova()).string() + "\" run\n"),
        std::string::npos)
        << entree;
    EXPECT_EQ(lancer({"autostart", "off"}).out, "démarrage automatique : désactivé\n");
    // Turning it off deletes the entry instead of leaving a disabled one behind.
    EXPECT_FALSE(fs::exists(home.config() / "autostart" / "qova-voro.desktop"));
}

TEST_F(LigneCommande, LiensDansLaLangueConfiguree) {
    // Written before the launch, because the program runs as a new process and reads its language
    // from this file.
    ecrire_fichier(home.config() / "qova-memo" / "config.json", R"({"langue": "es"})");
    const auto r = lancer({"liens"});
    EXPECT_EQ(r.status, 0);
    const auto l = lignes(r.out);
    ASSERT_EQ(l.size(), 2u) << r.out;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(l[0].rfind("QOVA-TECH: https://", 0), 0u) << l[0];
    EXPECT_EQ(l[1].rfind("QOVA Zozo (es): https://", 0), 0u) << l[1];
    EXPECT_NE(l[1].find("/voro/es/"), std::string::npos);
}

TEST_F(LigneCommande, BaseIllisibleNeTouchePasAuFichier) {
    const std::string contenu = "ceci est un texte, pas une base de données\n";
    // Plain text in place of a database: it lacks the header SQLite looks for, so the file cannot
    // be opened as one.
    ecrire_fichier(base(), contenu);
    const std::string attendu =
        "Le fichier de données de QOVA Zozo n'est pas lisible :\n  " + base().string() +
        "\nIl est peut-être abîmé (coupure de courant, disque plein, copie interrompue).\n"
        "Rien n'a été supprimé. Pour repartir sur une base neuve en gardant l'ancienne,\n"
        "renommez ce fichier puis relancez QOVA Zozo.\n";
    // Reading, writing, sending a request and backing up must all stop with the same status 4 and
    // the same full message, distinct from the ordinary failure 1 and usage error 2.
    for (const std::vector<std::string> args :
         {std::vector<std::string>{"liste"}, {"note", "x"}, {"afficher"}, {"sauvegarde"}}) {
        const auto r = lancer(args);
        EXPECT_EQ(r.status, 4) << args[0];
        EXPECT_EQ(r.err, attendu) << args[0];
    }
    // The message promises that nothing was deleted, so the unreadable file must keep its exact
    // content after all four attempts.
    EXPECT_EQ(lire_fichier(base()), contenu);
    // "afficher" has to fail before it writes its request, or a memo started later could find a
    // stale command.
    EXPECT_FALSE(fs::exists(commandes()));
    // Commands that never open the database still work.
    for (const char* cmd : {"chemins", "version", "liens"}) EXPECT_EQ(lancer({cmd}).status, 0);
    EXPECT_EQ(lancer({"autostart", "etat"}).status, 0);
}

}  // namespace
}  // namespace qova::test
