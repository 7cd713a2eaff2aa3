// Understanding a sentence: the analyser first, the AI provider only to complete it.
#include <cstdlib>
#include <ctime>
#include <memory>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "ai/fournisseur.h"
#include "app/comprendre.h"
#include "core/analyseur.h"
#include "core/rappel.h"
#include "i18n/traduction.h"
#include "platform/system/journal.h"

namespace qova::app {
namespace {

using namespace std::chrono;

core::Instant utc(const char* texte) {
    return *core::depuis_iso(texte);
}

// Answers the same reply every time and counts the calls.
class IAFixe : public ai::FournisseurIA {
  public:
    explicit IAFixe(std::optional<ai::ReponseIA> reponse) : reponse_(std::move(reponse)) {}
    std::string nom() const override { return "fixe"; }
    bool disponible() const override { return true; }
    std::optional<ai::ReponseIA> analyser_rappel(const std::string&,
                                                 std::optional<core::Instant>) override {
        ++appels;
        return reponse_;
    }
    int appels = 0;

  private:
    std::optional<ai::ReponseIA> reponse_;
};

class IAEnPanne : public IAFixe {
  public:
    IAEnPanne() : IAFixe(std::nullopt) {}
    std::optional<ai::ReponseIA> analyser_rappel(const std::string&,
                                                 std::optional<core::Instant>) override {
        ++appels;
        throw ai::IAInjoignable("délai dépassé");
    }
};

// Reports the name of the member that answered, as a cascade does.
class IACascade : public IAFixe {
  public:
    using IAFixe::IAFixe;
    std::optional<std::string> dernier_utilise() const override { return "anthropic"; }
};

ai::ReponseIA reponse(std::optional<std::string> due, std::string body = "Envoyer la facture",
                      core::Niveau severity = core::Niveau::important) {
    return {std::move(body), "Facture", std::move(due), severity};
}

class ComprendreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "Europe/Paris", 1);
        tzset();
        i18n::definir_langue("fr");
        platform::definir_sorties({lignes});
    }
    void TearDown() override { platform::definir_sorties({}); }

    std::string journal() {
        std::string tout;
        for (const auto& l : lignes->last_formatted()) tout += l;
        return tout;
    }

    // Tuesday 15 December 2026, 11:00 in Paris.
    const core::Instant now = utc("2026-12-15T10:00:00Z");
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> lignes =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(20);
};

TEST_F(ComprendreTest, TheAnalyserDecidesAndTheProviderOnlyCompletes) {
    const auto demain_9h = utc("2026-12-16T08:00:00Z");
    const Comprehension repli_demain{"envoyer facture", demain_9h};
    // The same, once the provider was asked: it answered nothing usable, or could not be reached.
    Comprehension repli_repondu = repli_demain, repli_injoignable = repli_demain;
    repli_repondu.appel_ia = AppelIA::repondu;
    repli_injoignable.appel_ia = AppelIA::injoignable;
    struct Cas {
        const char* texte;
        std::shared_ptr<IAFixe> ia;  // null: no AI at all
        Comprehension attendu;
        int appels;
    };
    const Cas cas[] = {
        // No time word: a memo, whatever a model would answer.
        {"Acheter du pain",
         std::make_shared<IAFixe>(reponse("2026-12-15T18:00:00+01:00")),
         {"Acheter du pain", std::nullopt},
         0},
        // Complete analysis: used as is.
        {"appeler Jean dans 10 min",
         std::make_shared<IAFixe>(reponse("2026-12-15T18:00:00+01:00")),
         {"appeler Jean", now + 10min},
         0},
        // Incomplete, no provider: the analyser's own result.
        {"envoyer facture demain à 9h", nullptr, repli_demain, 0},
        {"envoyer facture", nullptr, {"envoyer facture", std::nullopt}, 0},
        // A date the analyser cannot read beside a time it can: no due time, the sentence whole.
        {"envoyer facture le 31/02 à 9h",
         nullptr,
         {"envoyer facture le 31/02 à 9h", std::nullopt},
         0},
        // Read in full, a Spanish date is complete.
        {"pagar el 5 de enero a las 10h", nullptr, {"pagar", utc("2027-01-05T09:00:00Z")}, 0},
        // A provider that fails, or whose due time cannot be used: the same fallback.
        {"envoyer facture demain à 9h", std::make_shared<IAEnPanne>(), repli_injoignable, 1},
        {"envoyer facture demain à 9h", std::make_shared<IAFixe>(std::nullopt), repli_repondu, 1},
        {"envoyer facture demain à 9h", std::make_shared<IAFixe>(reponse(std::nullopt)),
         repli_repondu, 1},
        {"envoyer facture demain à 9h", std::make_shared<IAFixe>(reponse("ce soir")), repli_repondu,
         1},
        // The provider completes: its body, due time and severity.
        {"envoyer facture",
         std::make_shared<IAFixe>(reponse("2026-12-15T18:00:00+01:00")),
         {"Envoyer la facture", utc("2026-12-15T17:00:00Z"), core::Niveau::important, true,
          AppelIA::repondu},
         1},
        // A due time without offset is the user's local time, as the prompt asks.
        {"envoyer facture",
         std::make_shared<IAFixe>(reponse("2026-12-15T18:00:00")),
         {"Envoyer la facture", utc("2026-12-15T17:00:00Z"), core::Niveau::important, true,
          AppelIA::repondu},
         1},
        // A severity marker of the sentence: kept offline, and above a lower one of the provider.
        {"urgent : envoyer facture demain à 9h",
         nullptr,
         {"envoyer facture", demain_9h, core::Niveau::urgent},
         0},
        {"URGENT envoyer facture",
         std::make_shared<IAFixe>(reponse("2026-12-15T18:00:00+01:00", "", core::Niveau::normal)),
         {"envoyer facture", utc("2026-12-15T17:00:00Z"), core::Niveau::urgent, true,
          AppelIA::repondu},
         1},
        // Its past due time moves to the next day; an empty body falls back.
        {"envoyer facture",
         std::make_shared<IAFixe>(reponse("2026-12-15T08:00:00+01:00", "", core::Niveau::normal)),
         {"envoyer facture", utc("2026-12-16T07:00:00Z"), core::Niveau::normal, true,
          AppelIA::repondu},
         1},
    };
    for (const auto& c : cas) {
        ai::AucuneIA aucune;
        ai::FournisseurIA& ia = c.ia ? static_cast<ai::FournisseurIA&>(*c.ia) : aucune;
        EXPECT_EQ(_comprendre(c.texte, ia, now), c.attendu) << c.texte;
        if (c.ia) {
            EXPECT_EQ(c.ia->appels, c.appels) << c.texte;
        }
    }
}

// Noon and midnight are the only time words of these sentences: the analyser reads them, and
// the reminder keeps that time, with or without a provider.
TEST_F(ComprendreTest, NoonAndMidnightAloneKeepTheirTime) {
    const auto midi = utc("2026-12-15T11:00:00Z");
    const auto minuit = utc("2026-12-15T23:00:00Z");
    const std::pair<const char*, Comprehension> cas[] = {
        {"déjeuner avec Léa à midi", {"déjeuner avec Léa", midi}},
        {"lunch with Bob at noon", {"lunch with Bob", midi}},
        {"comida con Ana a mediodía", {"comida con Ana", midi}},
        {"fermer le portail à minuit", {"fermer le portail", minuit}},
        {"lock the door at midnight", {"lock the door", minuit}},
        {"sacar la basura a medianoche", {"sacar la basura", minuit}},
    };
    for (const auto& [texte, attendu] : cas) {
        ai::AucuneIA aucune;
        EXPECT_EQ(_comprendre(texte, aucune, now), attendu) << texte;
        IAFixe ia(reponse("2026-12-15T18:00:00+01:00"));
        EXPECT_EQ(_comprendre(texte, ia, now), attendu) << texte;
        EXPECT_EQ(ia.appels, 0) << texte;
    }
}

// Without a provider, understanding skips the hint checks that cannot change its result, and
// does not search the sentence when the words the analyser read are a hint: it must still give
// what the whole rule gives (no hint in the sentence: a note; a due time and no hint left in
// the body: the analyser's result; else the fallback, a past due time moved).
TEST_F(ComprendreTest, WithoutAProviderGivesWhatTheWholeRuleGives) {
    const char* const phrases[] = {
        "appeler Jean dans 10 min",
        "demain à 15h dentiste",
        "finir le rapport avant minuit",
        "sacar la basura a medianoche",
        "rappelle-moi  d'appeler   Paul à 9h",
        "Réunion vendredi 9h",
        "aujourd'hui à 8h payer",
        "mes courses aujourd'hui à 8h",
        "en mars payer à 14h",
        "mes courses demain",
        "Acheter du pain",
        "ce soir",
        "appeler dans 1h30",
        "call Bob next monday at 10am",
        "pasado mañana comprar pan",
        "dîner de l'après-midi",
        "rdv l’après-midi à 4",
        "apres-midi piscine",
        "dinner at 7:30 pm",
        "appeler Paul à 9 h",
        // Read by the analyser, yet no time hint: words glued together, a month cut short, a
        // time whose parts only meet once a date is cut out.
        "rdv à15h",
        "dîner dusoir",
        "call Bob feb 3",
        "rdv 15 3 jan:30",
    };
    for (const char* texte : phrases) {
        const core::Analyse a = core::analyser(texte, now);
        Comprehension attendu{a.body, std::nullopt};
        if (core::contient_indice_temporel(texte)) {
            attendu.due_at = a.due_at && !core::contient_indice_temporel(a.body)
                                 ? a.due_at
                                 : core::rattraper_le_passe(a.due_at, texte, now);
        }
        ai::AucuneIA aucune;
        EXPECT_EQ(_comprendre(texte, aucune, now), attendu) << texte;
    }
}

TEST_F(ComprendreTest, LogsTheFailureAndWhoAnswered) {
    IAEnPanne panne;
    _comprendre("envoyer facture", panne, now);
    EXPECT_NE(journal().find("IA : IA injoignable : délai dépassé"), std::string::npos)
        << journal();

    IACascade cascade(reponse("2026-12-15T18:00:00+01:00"));
    _comprendre("envoyer facture", cascade, now);
    EXPECT_NE(journal().find("échéance comprise par anthropic : 2026-12-15T17:00:00"),
              std::string::npos)
        << journal();
}

// An outage is told at its first unreachable call only, and again after the AI answered.
TEST(PanneIATest, AnOutageIsToldOnceUntilTheAIAnswersAgain) {
    PanneIA panne;
    const std::pair<AppelIA, bool> suite[] = {
        {AppelIA::aucun, false},      {AppelIA::injoignable, true},  {AppelIA::injoignable, false},
        {AppelIA::aucun, false},      {AppelIA::injoignable, false}, {AppelIA::repondu, false},
        {AppelIA::injoignable, true}, {AppelIA::repondu, false},     {AppelIA::repondu, false},
    };
    int n = 0;
    for (const auto& [appel, dit] : suite)
        EXPECT_EQ(panne.a_signaler(appel), dit) << "call " << ++n;
}

core::Rappel rappel(std::string corps, std::optional<core::Instant> echeance = std::nullopt) {
    core::ChampsRappel c;
    c.id = "r1";
    c.body = std::move(corps);
    if (echeance)
        c.due_at = core::a_la_seconde(*echeance);
    else
        c.kind = core::Nature::voro;
    return core::Rappel(c);
}

TEST(MessageCreation, CutsTheBodyAtFortyCharacters) {
    i18n::definir_langue("fr");
    const std::string quarante = "Écrire à Éloïse à propos du séjour à Léo";  // 40 characters
    EXPECT_EQ(_message_creation(rappel(quarante)), "Note ajoutée : " + quarante);
    EXPECT_EQ(_message_creation(rappel(quarante + "n")),
              "Note ajoutée : Écrire à Éloïse à propos du séjour à Lé…");

    const auto message = _message_creation(rappel("appeler Jean", utc("2026-12-15T17:00:00Z")));
    EXPECT_TRUE(message.starts_with("Rappel ")) << message;
    EXPECT_TRUE(message.ends_with(" : appeler Jean")) << message;
}

TEST(MessageCreation, AnUnreachableAISaysWhatWasKeptInTheWindowsLanguage) {
    i18n::definir_langue("en");
    EXPECT_EQ(_message_ia_injoignable(rappel("water the garden")),
              "AI unreachable: kept as a note");
    const auto message = _message_ia_injoignable(rappel("call", utc("2026-12-15T17:00:00Z")));
    EXPECT_TRUE(message.starts_with("AI unreachable: reminder set for ")) << message;
    i18n::definir_langue("fr");
}

}  // namespace
}  // namespace qova::app
