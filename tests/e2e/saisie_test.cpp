// Using the memo from the keyboard and the mouse alone: typing, editing, snoozing, hiding,
// with real X input (xdotool) into the real program.
#include <atomic>
#include <ctime>
#include <functional>

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/format.h>
#include <httplib.h>

#include "core/temps.h"
#include "memo_fixture.h"
#include "platform/secrets/secrets.h"

namespace qova::test {
namespace {

class Saisie : public Memo {
  protected:
    void SetUp() override {
        // The program and the test read local times in the same zone.
        setenv("TZ", "Europe/Paris", 1);
        tzset();
        Memo::SetUp();
    }

    // The entry of the time dialog the snooze menu opened (the last one shown), once it is up.
    std::optional<Widget> champ_de_l_heure() {
        if (!attendre_widget(texte_fr("report.heure"))) return std::nullopt;
        std::optional<Widget> champ;
        for (const Widget& w : widgets())
            if (w.visible && w.classe == "Entry") champ = w;
        return champ;
    }

    // Types `heure` over the time in that entry and confirms it with Return.
    void saisir_l_heure(const Widget& champ, const std::string& heure) {
        cliquer(champ);
        ASSERT_TRUE(au_clavier(champ));
        xdotool({"key", "End"});
        xdotool({"key", "--repeat", "20", "BackSpace"});
        xdotool({"type", "--delay", "15", heure});
        xdotool({"key", "Return"});
    }

    // Clicks the pencil of the only card and waits until its text is in the box, with the
    // keyboard; the program speaks `langue`.
    void modifier(const std::string& langue = "fr") {
        ASSERT_TRUE(cliquer_sur("✎"));
        ASSERT_TRUE(attendre_widget(texte_de(langue, "modif.annuler"))) << "not editing";
        auto b = boite();
        ASSERT_TRUE(b);
        ASSERT_TRUE(au_clavier(*b));
    }

    // The fields of the reminder's line in `liste`: id, kind, status, source, due time.
    std::vector<std::string> fiche(const std::string& corps) {
        std::stringstream flux(ligne_de(corps));
        std::vector<std::string> f;
        for (std::string mot; f.size() < 5 && flux >> mot;) f.push_back(mot);
        f.resize(5);  // absent fields read as empty
        return f;
    }

    std::optional<core::Instant> echeance(const std::string& corps) {
        auto f = fiche(corps);
        return core::depuis_iso(f[4]);
    }

    // "HH:MM" of an instant in the local zone.
    static std::string heure_locale(core::Instant moment) {
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::seconds>(moment));
        std::tm tm{};
        localtime_r(&t, &tm);
        char texte[8];
        std::strftime(texte, sizeof texte, "%H:%M", &tm);
        return texte;
    }

    bool confirmation(const std::string& debut, const std::string& fin) {
        return attendre_que([&] {
            for (const Widget& w : widgets())
                if (w.visible && w.texte.starts_with(debut) && w.texte.ends_with(fin)) return true;
            return false;
        });
    }
};

TEST_F(Saisie, TypedSentencesBecomeAReminderAndANote) {
    const auto avant = core::maintenant_utc();
    taper("appeler Jean dans 10 min");
    xdotool({"key", "Return"});
    ASSERT_TRUE(attendre_que([&] { return echeance("appeler Jean").has_value(); }))
        << cli({"liste"}).out;
    const auto apres = core::maintenant_utc();
    EXPECT_GE(*echeance("appeler Jean"),
              avant + std::chrono::minutes(10) - std::chrono::seconds(1));
    EXPECT_LE(*echeance("appeler Jean"), apres + std::chrono::minutes(10));
    EXPECT_EQ(fiche("appeler Jean")[1], "reminder");
    EXPECT_TRUE(confirmation("Rappel ", " : appeler Jean"));

    taper("Acheter du pain");
    xdotool({"key", "KP_Enter"});
    ASSERT_TRUE(attendre_que([&] { return !ligne_de("Acheter du pain").empty(); }))
        << cli({"liste"}).out;
    EXPECT_EQ(fiche("Acheter du pain")[1], "voro");
    EXPECT_EQ(fiche("Acheter du pain")[4], "-");
    EXPECT_TRUE(confirmation("Note ajoutée : Acheter du pain", ""));
    arreter();
    const std::string log = lire_fichier(journal());
    EXPECT_NE(log.find("(reminder, sans ia)"), std::string::npos) << log;
    EXPECT_NE(log.find("(voro, sans ia)"), std::string::npos) << log;
}

TEST_F(Saisie, EditingThroughThePencilEscapeLeavesItRewritingWithoutATimeMakesANote) {
    ASSERT_EQ(cli({"note", "arroser les plantes", "--dans", "2h"}).status, 0);
    const std::string avant = ligne_de("arroser les plantes");
    modifier();
    xdotool({"key", "Escape"});
    EXPECT_TRUE(attendre_que([&] { return !widget_visible(texte_fr("modif.annuler")); }));
    EXPECT_EQ(ligne_de("arroser les plantes"), avant);

    modifier();
    xdotool({"key", "ctrl+a", "BackSpace"});
    xdotool({"type", "--delay", "15", "arroser les plantes vertes"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(attendre_que([&] { return !ligne_de("plantes vertes").empty(); }))
        << cli({"liste"}).out;
    EXPECT_EQ(fiche("plantes vertes")[0], avant.substr(0, avant.find(' ')));
    EXPECT_EQ(fiche("plantes vertes")[1], "voro");
    EXPECT_EQ(fiche("plantes vertes")[4], "-");
    EXPECT_TRUE(confirmation("Note ajoutée : arroser les plantes vertes", ""));
}

// With the pre-filled due time left untouched, the reminder keeps its own instant (to the
// second), whatever the day and the language.
TEST_F(Saisie, SubmittingAnEditUnchangedKeepsTheDueDateAndTimeInEveryLanguage) {
    const std::map<std::string, std::string> personnes{
        {"3h", "Marie"}, {"24h", "Paul"}, {"72h", "Lucie"}, {"504h", "Omar"}};
    for (const std::string langue : {"fr", "en", "es"}) {
        arreter();
        demarrer_avec(R"({"langue": ")" + langue + R"(", "onboarding_fait": true})");
        for (const auto& [dans, personne] : personnes) {
            const std::string corps = "appeler " + personne;
            ASSERT_EQ(cli({"note", corps, "--dans", dans}).status, 0);
            ASSERT_TRUE(attendre_que([&] { return echeance(corps).has_value(); }))
                << cli({"liste"}).out;
            const core::Instant avant = *echeance(corps);
            // The pencil of this reminder: the list shows it alone once redrawn.
            ASSERT_TRUE(attendre_widget(corps));
            modifier(langue);
            if (HasFatalFailure()) return;
            // The body changes, the pre-filled time at the end does not. A click into the box
            // gives it the keyboard whatever the window did with focus meanwhile.
            auto b = boite();
            ASSERT_TRUE(b);
            cliquer(*b);
            ASSERT_TRUE(au_clavier(*b));
            xdotool({"key", "ctrl+Home"});
            xdotool({"type", "--delay", "15", "vite "});
            xdotool({"key", "Return"});
            const std::string nouveau = "vite " + corps;
            ASSERT_TRUE(attendre_que([&] { return !ligne_de(nouveau).empty(); }))
                << langue << " " << cli({"liste"}).out;
            EXPECT_EQ(fiche(nouveau)[2], "scheduled");
            EXPECT_EQ(echeance(nouveau), avant)
                << langue << " in " << dans << ": " << ligne_de(nouveau);
            ASSERT_EQ(cli({"supprimer", fiche(nouveau)[0]}).status, 0);
        }
    }
}

// The memo runs in a zone where it is now about ten in the morning, so that «today at 15h»
// is still ahead whenever the test runs.
class SaisieLeMatin : public Saisie {
  protected:
    void SetUp() override {
        const std::time_t t = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&t, &utc);
        int decalage = 10 - utc.tm_hour;  // hours east of UTC
        if (decalage < -12) decalage += 24;
        if (decalage > 13) decalage -= 24;
        // POSIX counts hours west of UTC.
        setenv("TZ", ("QOV" + std::to_string(-decalage)).c_str(), 1);
        tzset();
        Memo::SetUp();
    }

    // `dans_jours` days from today at `heure`:00, local time.
    static core::Instant le_jour(int dans_jours, int heure) {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        tm.tm_mday += dans_jours;
        tm.tm_hour = heure;
        tm.tm_min = tm.tm_sec = 0;
        return core::Instant(std::chrono::seconds(std::mktime(&tm)));
    }

    // The day of the month and month number `dans_jours` days from today.
    static std::pair<int, int> jour_et_mois(int dans_jours) {
        const std::time_t t = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::seconds>(le_jour(dans_jours, 12)));
        std::tm tm{};
        localtime_r(&t, &tm);
        return {tm.tm_mday, tm.tm_mon + 1};
    }
};

// An edit that changes the hour keeps the day: the box holds the sentence as the user would
// have typed it in the window's language, the time alone for today, the word for tomorrow, the
// date further away, and only the hour is typed over.
TEST_F(SaisieLeMatin, AnEditThatChangesTheHourKeepsTheDayInEveryLanguage) {
    const auto [jour, mois] = jour_et_mois(5);
    struct Cas {
        int dans_jours;
        std::string phrase;  // typed at first, and given back by the pencil
        std::string heure, nouvelle;
    };
    const std::map<std::string, std::vector<Cas>> langues{
        {"fr",
         {{0, "dentiste à 15h", "15h", "16h"},
          {1, "dentiste demain à 15h", "15h", "16h"},
          {5,
           fmt::format("dentiste le {} {} à 15h", jour,
                       texte_de("fr", fmt::format("mois.{}", mois))),
           "15h", "16h"}}},
        {"en",
         {{0, "dentist at 3pm", "3pm", "4pm"},
          {1, "dentist tomorrow at 3pm", "3pm", "4pm"},
          {5,
           fmt::format("dentist on {} {} at 3pm", texte_de("en", fmt::format("mois.{}", mois)),
                       jour),
           "3pm", "4pm"}}},
        {"es",
         {{0, "dentista a las 15:00", "15:00", "16:00"},
          {1, "dentista mañana a las 15:00", "15:00", "16:00"},
          {5,
           fmt::format("dentista el {} de {} a las 15:00", jour,
                       texte_de("es", fmt::format("mois.{}", mois))),
           "15:00", "16:00"}}},
    };
    for (const auto& [langue, cas] : langues) {
        arreter();
        demarrer_avec(R"({"langue": ")" + langue + R"(", "onboarding_fait": true})");
        for (const Cas& c : cas) {
            ASSERT_EQ(cli({"note", c.phrase}).status, 0);
            const std::string corps = c.phrase.substr(0, c.phrase.find(' '));
            ASSERT_EQ(echeance(corps), le_jour(c.dans_jours, 15)) << c.phrase;
            ASSERT_TRUE(attendre_widget(corps));
            modifier(langue);
            if (HasFatalFailure()) return;
            auto b = boite();
            ASSERT_TRUE(b);
            EXPECT_TRUE(attendre_que([&] { return contenu(b->chemin) == c.phrase; }))
                << "the box holds \"" << contenu(b->chemin) << "\", not \"" << c.phrase << "\"";
            cliquer(*b);
            ASSERT_TRUE(au_clavier(*b));
            xdotool({"key", "ctrl+End"});
            xdotool({"key", "--repeat", std::to_string(c.heure.size()), "BackSpace"});
            xdotool({"type", "--delay", "15", c.nouvelle});
            xdotool({"key", "Return"});
            EXPECT_TRUE(attendre_que([&] { return echeance(corps) == le_jour(c.dans_jours, 16); }))
                << langue << " «" << c.phrase << "» edited: " << ligne_de(corps);
            ASSERT_EQ(cli({"supprimer", fiche(corps)[0]}).status, 0);
            ASSERT_TRUE(attendre_que([&] { return !widget_visible(corps); }));
        }
    }
}

TEST_F(Saisie, SnoozedFiveMinutesFromTheMenuAndToSixteenHoursThroughTheDialog) {
    faire_sonner("appeler Jean");
    const auto avant = core::maintenant_utc();
    choisir_dans_le_menu("report.5");
    ASSERT_TRUE(reporte("appeler Jean"));
    const auto due = echeance("appeler Jean");
    ASSERT_TRUE(due) << ligne_de("appeler Jean");
    EXPECT_GE(*due, avant + std::chrono::minutes(5) - std::chrono::seconds(1));
    EXPECT_LE(*due, core::maintenant_utc() + std::chrono::minutes(5));

    faire_sonner("arroser");
    choisir_dans_le_menu("report.choisir");
    const auto champ = champ_de_l_heure();
    ASSERT_TRUE(champ) << "no time dialog";
    saisir_l_heure(*champ, "16h");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(reporte("arroser"));
    const auto a_16h = echeance("arroser");
    ASSERT_TRUE(a_16h) << ligne_de("arroser");
    EXPECT_EQ(heure_locale(*a_16h), "16:00");
}

TEST_F(Saisie, HiddenByTheBarButtonAndBroughtBackByTheCommandLine) {
    ASSERT_TRUE(cliquer_sur("—"));
    ASSERT_TRUE(attendre_que([&] { return !fenetre_visible(); }));
    ASSERT_EQ(cli({"afficher"}).status, 0);
    EXPECT_TRUE(attendre_que([&] { return fenetre_visible(); }));
}

// The window does not check that the edited reminder still exists; the engine refuses.
TEST_F(Saisie, RewritingAReminderDeletedMeanwhileIsRefusedAndSaidSo) {
    ASSERT_EQ(cli({"note", "payer le loyer", "--dans", "2h"}).status, 0);
    const std::string id = fiche("payer le loyer")[0];
    modifier();
    ASSERT_EQ(cli({"supprimer", id}).status, 0);
    xdotool({"key", "Return"});
    EXPECT_TRUE(confirmation("Ce rappel n'existe plus.", ""));
    EXPECT_TRUE(ligne_de("payer le loyer").empty());
}

// A snooze chosen for a reminder deleted from a terminal while the time dialog was open: the
// refusal is said on the status line and the loop goes on.
TEST_F(Saisie, SnoozingAReminderDeletedMeanwhileIsRefusedAndSaidSo) {
    faire_sonner("sortir le chien");
    const std::string id = fiche("sortir le chien")[0];
    choisir_dans_le_menu("report.choisir");
    const auto champ = champ_de_l_heure();
    ASSERT_TRUE(champ) << "no time dialog";
    ASSERT_EQ(cli({"supprimer", id}).status, 0);
    saisir_l_heure(*champ, "16h");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(confirmation("Ce rappel n'existe plus.", ""));
    EXPECT_TRUE(ligne_de("sortir le chien").empty());
    ASSERT_EQ(cli({"note", "encore là", "--dans", "1s"}).status, 0);
    EXPECT_TRUE(attendre_widget("encore là")) << "the loop must go on after the refusal";
}

// An OpenAI-compatible server on 127.0.0.1 whose model replies `reponse(request)`, and the
// configuration that points the memo at it.
class ServeurIA {
  public:
    explicit ServeurIA(std::function<std::string(const httplib::Request&)> reponse) {
        serveur_.Post(
            "/v1/chat/completions", [reponse](const httplib::Request& q, httplib::Response& r) {
                const nlohmann::json message{{"content", reponse(q)}};
                r.set_content(nlohmann::json{{"choices", {{{"message", message}}}}}.dump(),
                              "application/json");
            });
        port_ = serveur_.bind_to_any_port("127.0.0.1");
        fil_ = std::thread([this] { serveur_.listen_after_bind(); });
        while (!serveur_.is_running()) std::this_thread::sleep_for(10ms);
    }
    ~ServeurIA() { arreter(); }

    void arreter() {
        if (!fil_.joinable()) return;
        serveur_.stop();
        fil_.join();
    }

    std::string configuration() const {
        return R"({"langue": "fr", "onboarding_fait": true, "ai": {"provider": "custom",
            "model": "qwen", "base_url": "http://127.0.0.1:)" +
               std::to_string(port_) + R"(/v1"}})";
    }

  private:
    httplib::Server serveur_;
    std::thread fil_;
    int port_ = 0;
};

// A sentence the analyser cannot complete goes to the configured server, its key read from the
// keyring; with the server gone, the same sentence still becomes a reminder.
TEST_F(Saisie, TheAICompletesASentenceAndItsAbsenceFallsBack) {
    if (!std::getenv("QOVA_TEST_KEYRING")) GTEST_SKIP() << "needs scripts/test-env.sh";
    const std::string cle = "sk-e2e-Reconnaissable-7391";
    platform::KeyringSecretStore(platform::trousseau_systeme()).ecrire("custom_api_key", cle);

    // The model answers a local time without offset, two days ahead at 21:30.
    const core::Instant dans_deux_jours = core::maintenant_utc() + std::chrono::hours(48);
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::seconds>(dans_deux_jours));
    std::tm jour{};
    localtime_r(&t, &jour);
    jour.tm_hour = 21;
    jour.tm_min = 30;
    jour.tm_sec = 0;
    jour.tm_isdst = -1;
    const std::time_t attendu = std::mktime(&jour);
    char due_at[32];
    std::strftime(due_at, sizeof due_at, "%Y-%m-%dT%H:%M:%S", &jour);

    std::string autorisation;
    ServeurIA serveur([&](const httplib::Request& q) {
        autorisation = q.get_header_value("Authorization");
        return std::string(R"({"body": "Le truc de Paul", "due_at": ")") + due_at +
               R"(", "severity": "normal"})";
    });
    arreter();
    demarrer_avec(serveur.configuration());
    const std::string phrase = "rappelle-moi le truc de Paul dans quelques jours";
    taper(phrase);
    xdotool({"key", "Return"});
    ASSERT_TRUE(attendre_que([&] { return echeance("Le truc de Paul").has_value(); }, 10s))
        << cli({"liste"}).out << lire_fichier(journal());
    EXPECT_EQ(*echeance("Le truc de Paul"), core::Instant(std::chrono::seconds(attendu)));
    EXPECT_EQ(autorisation, "Bearer " + cle);

    serveur.arreter();
    taper(phrase);
    xdotool({"key", "Return"});
    // Both sentences become reminders: the completed one and the fallback.
    auto lignes = [&] {
        std::stringstream liste(cli({"liste"}).out);
        int n = 0;
        for (std::string ligne; std::getline(liste, ligne);)
            n += ligne.find("truc de Paul") != std::string::npos;
        return n;
    };
    ASSERT_TRUE(attendre_que([&] { return lignes() == 2; }, 10s)) << cli({"liste"}).out;
    const std::string export_json = (home_.root() / "export.json").string();
    ASSERT_EQ(cli({"export", export_json}).status, 0);
    arreter();

    const std::string log = lire_fichier(journal());
    EXPECT_NE(log.find("échéance comprise par openai_compatible"), std::string::npos) << log;
    EXPECT_NE(log.find("IA : IA injoignable : connexion"), std::string::npos) << log;
    EXPECT_NE(log.find("sans ia)"), std::string::npos) << log;
    // The key went to the server and nowhere else.
    for (const fs::path& fichier :
         {journal(), fichier_config(), fs::path(export_json), home_.root() / "sortie.txt"})
        EXPECT_EQ(lire_fichier(fichier).find(cle), std::string::npos) << fichier;
    platform::KeyringSecretStore(platform::trousseau_systeme())
        .ecrire("custom_api_key", std::nullopt);
}

// A provider that cannot be reached is said on the status line in the window's language, once
// for the outage: the next sentence gets its usual confirmation. The log keeps every failure.
TEST_F(Saisie, AnUnreachableAIIsToldOnceInTheWindowsLanguage) {
    ServeurIA serveur([](const httplib::Request&) { return std::string("{}"); });
    serveur.arreter();  // its port is now closed
    std::string config = serveur.configuration();
    for (const std::string langue : {"fr", "en"}) {
        arreter();
        config.replace(config.find("\"langue\": \"") + 11, 2, langue);
        demarrer_avec(config);
        taper("arroser le jardin dans quelques jours");
        xdotool({"key", "Return"});
        EXPECT_TRUE(attendre_widget(texte_de(langue, "voro.ia_injoignable_note")));
        ASSERT_TRUE(attendre_que([&] { return !ligne_de("arroser le jardin").empty(); }));
        EXPECT_EQ(fiche("arroser le jardin")[1], "voro");

        taper("tailler la haie dans quelques jours");
        xdotool({"key", "Return"});
        const std::string note = texte_de(langue, "voro.cree_note");
        EXPECT_TRUE(confirmation(note.substr(0, note.find("{texte}")) + "tailler la haie", ""));
        arreter();
        const std::string log = lire_fichier(journal());
        std::size_t echecs = 0;
        for (auto p = log.find("IA : IA injoignable"); p != std::string::npos;
             p = log.find("IA : IA injoignable", p + 1))
            ++echecs;
        EXPECT_EQ(echecs, 2u) << log;
        fs::remove(journal());
        for (const std::string corps : {"arroser le jardin", "tailler la haie"})
            ASSERT_EQ(cli({"supprimer", fiche(corps)[0]}).status, 0);
    }
}

// Quitting while the AI is still answering: the sentence is finished and stored before the
// program ends, not lost with it.
TEST_F(Saisie, ASentenceBeingUnderstoodWhenQuittingIsStillStored) {
    std::atomic<bool> recu = false;
    ServeurIA serveur([&](const httplib::Request&) {
        recu = true;
        std::this_thread::sleep_for(1500ms);
        return std::string(
            R"({"body": "Le truc de Paul", "due_at": "2030-01-02T21:30:00", "severity": "normal"})");
    });
    arreter();
    demarrer_avec(serveur.configuration());
    taper("rappelle-moi le truc de Paul dans quelques jours");
    xdotool({"key", "Return"});
    ASSERT_TRUE(attendre_que([&] { return recu.load(); }, 10s)) << "the server was never asked";
    EXPECT_EQ(arreter(), 0);
    serveur.arreter();
    EXPECT_TRUE(echeance("Le truc de Paul").has_value()) << cli({"liste"}).out;
}

// Quitting while a slow AI has not answered: the program does not wait for it, and the sentence
// typed is already kept, as the analyser alone understood it.
TEST_F(Saisie, ASentenceWaitingForASlowAIIsKeptWhenQuitting) {
    std::atomic<bool> recu = false, liberer = false;
    ServeurIA serveur([&](const httplib::Request&) {
        recu = true;
        for (int i = 0; i < 1200 && !liberer; ++i) std::this_thread::sleep_for(50ms);
        return std::string(R"({"body": "Trop tard", "due_at": "2030-01-02T21:30:00"})");
    });
    arreter();
    demarrer_avec(serveur.configuration());
    taper("rappelle-moi le truc de Paul dans quelques jours");
    xdotool({"key", "Return"});
    ASSERT_TRUE(attendre_que([&] { return recu.load(); }, 10s)) << "the server was never asked";
    EXPECT_EQ(arreter(), 0);
    liberer = true;
    serveur.arreter();
    const std::string liste = cli({"liste"}).out;
    EXPECT_NE(liste.find("truc de Paul"), std::string::npos) << liste << lire_fichier(journal());
    EXPECT_EQ(liste.find("Trop tard"), std::string::npos) << liste;
}

// A store that refuses the write (held by another process past its time-out): the sentence
// goes back into the box with the reason, and Return stores it once the store is free.
TEST_F(Saisie, ASentenceTheStoreRefusesGoesBackIntoTheBox) {
    SQLite::Database base((home_.data() / "qova-memo" / "pinlet.sqlite3").string(),
                          SQLite::OPEN_READWRITE);
    base.exec("BEGIN EXCLUSIVE");
    taper("acheter des piles");
    xdotool({"key", "Return"});
    // The store waits out its own busy time-out (5 s) before it refuses.
    EXPECT_TRUE(attendre_que(
        [&] {
            for (const Widget& w : widgets())
                if (w.visible &&
                    w.texte.starts_with("Non enregistré : Le fichier des rappels est occupé"))
                    return true;
            return false;
        },
        20s))
        << lire_fichier(journal());
    base.exec("ROLLBACK");
    EXPECT_TRUE(ligne_de("acheter des piles").empty());
    std::optional<Widget> boite;
    for (const Widget& w : widgets())
        if (w.visible && w.classe == "Text") boite = w;
    ASSERT_TRUE(boite);
    cliquer(*boite);
    xdotool({"key", "Return"});
    EXPECT_TRUE(attendre_que([&] { return !ligne_de("acheter des piles").empty(); }, 10s))
        << cli({"liste"}).out;
}

}  // namespace
}  // namespace qova::test
