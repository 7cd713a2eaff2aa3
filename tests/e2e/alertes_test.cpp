// The real program reaching the user outside its window: desktop notifications to a test
// notification server on a private session bus, the alarm sound into a file-backed ALSA
// device, and the reminders that fell due while the machine slept (libfaketime).
#include <glob.h>
#include <cstdlib>
#include <thread>

#include "memo_fixture.h"

namespace qova::test {
namespace {

using json = nlohmann::json;

// The first libfaketime of the system, empty when none is installed.
std::string libfaketime() {
    glob_t trouves{};
    std::string chemin;
    if (::glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &trouves) == 0)
        chemin = trouves.gl_pathv[0];
    ::globfree(&trouves);
    return chemin;
}

// The first line of a file a child writes, once it is there.
std::string premiere_ligne(const fs::path& fichier) {
    std::string ligne;
    attendre_que([&] {
        const std::string contenu = lire_fichier(fichier);
        const auto fin = contenu.find('\n');
        if (fin != std::string::npos) ligne = contenu.substr(0, fin);
        return !ligne.empty();
    });
    return ligne;
}

class Alertes : public Memo {
  protected:
    // The bus, the notification server and the sound device come before the program.
    void SetUp() override {
        env_ = home_.env();
        env_["QOVA_INSPECTION"] = inspection().string();
        bus_ = std::make_unique<Enfant>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1"},
            std::map<std::string, std::string>{},
            std::vector<Redirection>{{1, -1, (home_.root() / "bus.txt").string()}});
        const std::string adresse = premiere_ligne(home_.root() / "bus.txt");
        ASSERT_FALSE(adresse.empty()) << "dbus-daemon gave no address";
        env_["DBUS_SESSION_BUS_ADDRESS"] = adresse;
        ASSERT_NO_FATAL_FAILURE(demarrer_serveur({}));
        ecrire_fichier(home_.root() / ".asoundrc",
                       "pcm.!default { type file; slave.pcm \"null\"; file \"" + son_.string() +
                           "\"; format \"raw\" }\n");
    }

    void TearDown() override { arreter(); }

    // The notification server, with `capacites` beyond "actions" and "body"; one started
    // before is ended first.
    void demarrer_serveur(const std::vector<std::string>& capacites) {
        serveur_.reset();
        const fs::path pret = home_.root() / "serveur.txt";
        fs::remove(pret);
        std::vector<std::string> argv{
            "/usr/bin/python3",
            std::string(dossier_source()) + "/tests/e2e/serveur_notifications.py",
            appels_.string()};
        argv.insert(argv.end(), capacites.begin(), capacites.end());
        serveur_ = std::make_unique<Enfant>(
            argv, env_, std::vector<Redirection>{{1, -1, pret.string()}, {2, -1, pret.string()}});
        ASSERT_EQ(premiere_ligne(pret), "pret") << lire_fichier(pret);
    }

    void lancer(const std::string& alertes) {
        demarrer_avec(R"({"langue": "fr", "onboarding_fait": true, "alertes": )" + alertes + "}");
    }

    // The calls the server received, in order.
    std::vector<json> appels() {
        std::vector<json> out;
        std::stringstream flux(lire_fichier(appels_));
        for (std::string ligne; std::getline(flux, ligne);) out.push_back(json::parse(ligne));
        return out;
    }
    std::vector<json> appels(const std::string& methode) {
        auto tous = appels();
        std::erase_if(tous, [&](const json& a) { return a["appel"] != methode; });
        return tous;
    }

    // Waits for the notification whose summary is `resume`.
    std::optional<json> notification(const std::string& resume) {
        std::optional<json> trouvee;
        attendre_que([&] {
            for (const json& a : appels("Notify"))
                if (a["resume"] == resume) trouvee = a;
            return trouvee.has_value();
        });
        if (!trouvee)
            ADD_FAILURE() << "no notification \"" << resume << "\"\n" << lire_fichier(appels_);
        return trouvee;
    }

    ::testing::AssertionResult retiree(int id) {
        if (attendre_que([&] {
                for (const json& a : appels("CloseNotification"))
                    if (a["id"] == id) return true;
                return false;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "notification " << id << " never withdrawn\n"
                                             << lire_fichier(appels_);
    }

    // What a user's click on the action `cle` of notification `id` makes the server emit.
    void cliquer_action(int id, const std::string& cle) {
        const auto r =
            executer({"dbus-send", "--session", "--type=method_call",
                      "--dest=org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                      "org.qova.Test.Invoquer", "uint32:" + std::to_string(id), "string:" + cle},
                     {{"DBUS_SESSION_BUS_ADDRESS", env_["DBUS_SESSION_BUS_ADDRESS"]}});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    std::string id_de(const std::string& corps) {
        const std::string ligne = ligne_de(corps);
        return ligne.substr(0, ligne.find(' '));
    }

    ::testing::AssertionResult statut(const std::string& corps, const std::string& attendu) {
        if (attendre_que(
                [&] { return ligne_de(corps).find(" " + attendu + " ") != std::string::npos; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not " << attendu << ": " << ligne_de(corps);
    }

    std::uintmax_t octets_joues() {
        std::error_code ignore;
        const auto taille = fs::file_size(son_, ignore);
        return ignore ? 0 : taille;
    }

    fs::path appels_ = home_.root() / "appels.jsonl";
    fs::path son_ = home_.root() / "son.raw";
    std::unique_ptr<Enfant> bus_, serveur_;
};

TEST_F(Alertes, ARingingReminderIsNotifiedAndSoundedAndItsDoneActionFinishesIt) {
    lancer(R"({"notification": true, "son": true})");
    ASSERT_EQ(cli({"note", "appeler Jean", "--dans", "1s"}).status, 0);
    const auto n = notification("appeler Jean");
    ASSERT_TRUE(n);
    EXPECT_EQ((*n)["application"], "QOVA Zozo");
    EXPECT_EQ((*n)["urgence"], 1);
    EXPECT_NE((*n)["corps"].get<std::string>().find("Prévu"), std::string::npos) << *n;
    EXPECT_TRUE(fs::exists((*n)["icone"].get<std::string>())) << *n;
    const json actions = (*n)["actions"];
    for (const char* attendu : {"termine", "Terminé", "reporter", "Reporter 10 min", "default"})
        EXPECT_NE(std::find(actions.begin(), actions.end(), attendu), actions.end())
            << attendu << " missing in " << actions;
    EXPECT_TRUE(attendre_que([&] { return octets_joues() > 0; })) << "no sample reached the device";

    cliquer_action((*n)["id"], "termine");
    EXPECT_TRUE(statut("appeler Jean", "done"));
    EXPECT_TRUE(retiree((*n)["id"]));
    EXPECT_TRUE(attendre_que([&] { return !widget_visible("appeler Jean"); }));
}

// The body is written for the server that shows it: as it is where the server shows text,
// escaped where it reads markup, so that "aujourd'hui" reads the same on both.
TEST_F(Alertes, TheBodyIsEscapedOnlyForAServerThatReadsMarkup) {
    for (const bool balisage : {false, true}) {
        SCOPED_TRACE(balisage ? "body-markup" : "plain text");
        arreter();
        std::vector<std::string> capacites;
        if (balisage) capacites.push_back("body-markup");
        ASSERT_NO_FATAL_FAILURE(demarrer_serveur(capacites));
        lancer(R"({"notification": true, "son": false})");
        const std::string corps = balisage ? "réparer <b> & co" : "réparer <i> & co";
        ASSERT_EQ(cli({"note", corps, "--dans", "1s"}).status, 0);
        const auto n = notification(corps);
        ASSERT_TRUE(n);
        const std::string texte = (*n)["corps"];
        EXPECT_NE(texte.find(balisage ? "aujourd&apos;hui" : "aujourd'hui"), std::string::npos)
            << texte;
    }
}

TEST_F(Alertes, FinishingFromTheCommandLineWithdrawsOnlyThatNotification) {
    lancer(R"({"notification": true, "son": false})");
    ASSERT_EQ(cli({"note", "arroser", "--dans", "1s", "--niveau", "urgent"}).status, 0);
    ASSERT_EQ(cli({"note", "poster", "--dans", "1s"}).status, 0);
    const auto arroser = notification("arroser");
    const auto poster = notification("poster");
    ASSERT_TRUE(arroser && poster);
    EXPECT_EQ((*arroser)["urgence"], 2);

    ASSERT_EQ(cli({"terminer", id_de("arroser")}).status, 0);
    EXPECT_TRUE(retiree((*arroser)["id"]));
    // The snooze action of the other one snoozes it, which withdraws it too.
    cliquer_action((*poster)["id"], "reporter");
    EXPECT_TRUE(statut("poster", "snoozed"));
    EXPECT_TRUE(retiree((*poster)["id"]));
    EXPECT_EQ(appels("Notify").size(), 2u) << lire_fichier(appels_);
    EXPECT_EQ(octets_joues(), 0u) << "a sound played although alertes.son is false";
}

TEST_F(Alertes, SwitchedOffTheyNeitherNotifyNorSound) {
    lancer(R"({"notification": false, "son": false})");
    ASSERT_EQ(cli({"note", "relancer", "--dans", "1s"}).status, 0);
    ASSERT_TRUE(attendre_widget("relancer"));
    // Both would have left the program in the tick that drew the card.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(appels("Notify").empty()) << lire_fichier(appels_);
    EXPECT_EQ(octets_joues(), 0u);
}

// Five reminders fall due while the machine sleeps three hours (the wall clock jumps, the
// monotonic one does not), or while the memo is not running: they are late by 2 h 30, 1 h 50,
// 30, 15 and 10 minutes when it comes back.
struct Absence {
    const char* nom;
    bool au_demarrage;  // the memo starts after the three hours, instead of sleeping through
    const char* alertes;
    std::size_t en_retard;              // how many ring, late
    std::vector<std::string> termines;  // finished unrung
};

void PrintTo(const Absence& cas, std::ostream* flux) {
    *flux << cas.nom;
}

class AlertesApresAbsence : public Alertes, public ::testing::WithParamInterface<Absence> {};

TEST_P(AlertesApresAbsence, LateRemindersRingTogetherUnderOneSummary) {
    const std::string faketime = libfaketime();
    if (faketime.empty()) GTEST_SKIP() << "libfaketime is not installed (scripts/setup.sh)";
    const Absence& cas = GetParam();
    const fs::path horloge = home_.root() / "horloge";
    ecrire_fichier(horloge, cas.au_demarrage ? "+3h\n" : "+0\n");
    // The command line runs on the real clock, the program on the clock of `horloge`.
    const auto rappels = {"banque", "jardin", "courrier", "garage", "dentiste"};
    const auto dans = {"30m", "70m", "150m", "165m", "170m"};
    for (std::size_t i = 0; i < rappels.size(); ++i)
        ASSERT_EQ(cli({"note", rappels.begin()[i], "--dans", dans.begin()[i]}).status, 0);
    env_["LD_PRELOAD"] = faketime;
    env_["FAKETIME_TIMESTAMP_FILE"] = horloge.string();
    env_["FAKETIME_NO_CACHE"] = "1";
    env_["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
    // Under the sanitizers, the preloaded library comes before their runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env_["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    lancer(cas.alertes);
    if (!cas.au_demarrage) {
        ASSERT_TRUE(attendre_widget("dentiste"));  // listed as upcoming
        ecrire_fichier(horloge, "+3h\n");
    }

    const auto resume = notification(std::to_string(cas.en_retard) + " rappels en retard");
    ASSERT_TRUE(resume);
    env_.erase("LD_PRELOAD");
    for (const auto& corps : cas.termines) EXPECT_TRUE(statut(corps, "done"));
    EXPECT_TRUE(attendre_que([&] {
        std::size_t cartes = 0;
        for (const Widget& w : widgets()) cartes += w.texte.rfind("en retard de ", 0) == 0;
        return cartes == cas.en_retard;
    })) << lire_fichier(inspection());
    // One summary and nothing else.
    EXPECT_EQ(appels("Notify").size(), 1u) << lire_fichier(appels_);

    // One of them done: the summary is withdrawn and drawn again for the others.
    ASSERT_EQ(cli({"terminer", id_de("dentiste")}).status, 0);
    EXPECT_TRUE(retiree((*resume)["id"]));
    EXPECT_TRUE(notification(std::to_string(cas.en_retard - 1) + " rappels en retard"));
}

INSTANTIATE_TEST_SUITE_P(Retards, AlertesApresAbsence,
                         ::testing::Values(Absence{"Sleep", false, R"({"son": false})", 5, {}},
                                           Absence{"SleepOverAnHourFinished",
                                                   false,
                                                   R"({"son": false, "retard_max_heures": 1})",
                                                   3,
                                                   {"banque", "jardin"}},
                                           Absence{"Start", true, R"({"son": false})", 5, {}}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace qova::test
