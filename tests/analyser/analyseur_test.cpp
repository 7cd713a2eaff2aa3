// The analyser's sentences, read in two zones of different offsets. Unless a case says
// otherwise, now is Monday 14 December 2026 at 10:00 local time.
#include <gtest/gtest.h>

#include "analyser/outils.h"

namespace qova::core {
namespace {

using test::Cas;

// Each row holds the sentence, the body expected, the due time expected and, where the default
// does not serve, the local time taken as now. A due time opening with "+" counts seconds after
// now: "dans 5 j" is 5 × 86400 = 432000. nullptr expects no due time, and the rest are local clock
// times. Words that gave the moment leave the body, unless nothing else would remain: "lundi 9h"
// stays whole, while "Réunion vendredi 9h" becomes "Réunion". The same words may appear with
// several nows to pin a boundary: "à 9h" is today's at 08:59 and tomorrow's at 09:00 exactly.
const Cas CAS[] = {
    // Durations: exact, seconds of now kept; whole days take the clock time said with them, and
    // another day word leaves the sentence unsettled.
    {"appeler Jean dans 10 min", "appeler Jean", "+600", "2026-12-14 10:00:27.250000"},
    {"in 10 minutes", "in 10 minutes", "+600"},
    {"en 10 minutos", "en 10 minutos", "+600"},
    {"dentro de 3 horas llamar", "llamar", "+10800"},
    {"dans 5 j relancer", "relancer", "+432000"},
    {"in 2 days pay rent", "pay rent", "+172800"},
    {"en 1 día pagar", "pagar", "+86400"},
    {"dans 2 jours à 15h", "dans 2 jours à 15h", "2026-12-16 15:00"},
    {"dans 3 heures demain", "dans 3 heures demain", nullptr},
    {"appeler dans 1h30", "appeler", "+5400"},
    // Days.
    {"tomorrow at 3pm", "tomorrow at 3pm", "2026-12-15 15:00"},
    {"mañana a las 15h", "mañana a las 15h", "2026-12-15 15:00"},
    {"demain à 15h", "demain à 15h", "2026-12-15 15:00"},
    {"DEMAIN 8H", "DEMAIN 8H", "2026-12-15 08:00"},
    {"Demain, appeler le garage.", "appeler le garage", "2026-12-15 09:00"},
    {"demain matin", "demain matin", "2026-12-15 09:00"},
    {"llamar esta mañana", "llamar esta mañana", nullptr},
    {"rdv demain, oui demain", "rdv , oui", "2026-12-15 09:00"},
    {"réunion à 14h30 demain", "réunion", "2026-12-15 14:30"},
    {"pasado mañana comprar pan", "comprar pan", "2026-12-16 09:00"},
    {"après demain courses", "courses", "2026-12-16 09:00"},
    {"apres-demain courses demain", "apres-demain courses demain", nullptr},
    {"Rappel : réunion demain", "réunion", "2026-12-15 09:00"},
    // Named weekdays: a week ahead on the same weekday, qualifier after the name consumed.
    {"Réunion vendredi 9h", "Réunion", "2026-12-18 09:00"},
    {"Réunion vendredi 9h", "Réunion", "2026-12-25 09:00", "2026-12-18 13:00"},
    {"lundi 9h", "lundi 9h", "2026-12-21 09:00", "2026-12-14 08:00"},
    {"lundi", "lundi", "2026-12-21 09:00"},
    {"lundi prochain", "lundi prochain", "2026-12-21 09:00"},
    {"call Bob next monday at 10am", "call Bob", "2026-12-21 10:00"},
    {"réunion le lundi 14h", "réunion", "2026-12-21 14:00"},
    {"el martes que viene comprar pan", "comprar pan", "2026-12-15 09:00"},
    {"cita MIERCOLES próximo", "cita", "2026-12-16 09:00"},
    {"on Sunday walk", "walk", "2026-12-20 09:00"},
    // Clock times.
    {"rappelle-moi d'appeler Paul à 9h", "appeler Paul", "2026-12-15 09:00"},
    {"à 9h", "à 9h", "2026-12-14 09:00", "2026-12-14 08:59"},
    {"à 9h", "à 9h", "2026-12-15 09:00", "2026-12-14 09:00"},
    {"à 9h", "à 9h", "2026-12-15 09:00", "2026-12-14 09:05"},
    {"9 h", "9 h", "2026-12-15 09:00"},
    {"at 2:30pm", "at 2:30pm", "2026-12-14 14:30"},
    {"à 12am", "à 12am", "2026-12-15 00:00"},
    {"at 12pm", "at 12pm", "2026-12-14 12:00"},
    {"at 3", "3", nullptr},
    {"à 15", "15", nullptr},
    {"Recuérdame que llame a las 8", "llame a las 8", nullptr},
    {"a las 8 y a las 9h", "las 8 y a las 9h", nullptr},
    {"a la 1h", "a la 1h", "2026-12-15 01:00"},
    {"À 15h voir Léa", "voir Léa", "2026-12-14 15:00"},
    {"goûter 3pm", "goûter", "2026-12-14 15:00"},
    {"goûter 3 PM", "goûter", "2026-12-14 15:00"},
    {"13pm café", "café", "2026-12-14 13:00"},
    {"sport 18h45", "sport", "2026-12-14 18:45"},
    {"sport 7:15", "sport", "2026-12-15 07:15"},
    {"déjeuner à midi", "déjeuner", "2026-12-14 12:00"},
    {"comida mediodia mañana", "comida", "2026-12-15 12:00"},
    {"minuit", "minuit", "2026-12-15 00:00"},
    // Out of range: the text stays and no other time rule is tried.
    {"à 25h", "25h", nullptr},
    {"demain à 25h", "demain à 25h", nullptr},
    {"train à 10h75 puis midi", "train à 10h75 puis midi", nullptr},
    // A bare ":MM" time takes its am/pm.
    {"2:30pm", "2:30pm", "2026-12-14 14:30"},
    {"dinner 6:30 pm", "dinner", "2026-12-14 18:30"},
    {"2:05pm", "2:05pm", "2026-12-14 14:05"},
    // Digits and white space of any script.
    {"demain à ١٥h", "demain à ١٥h", "2026-12-15 15:00"},
    {"yoga ９h", "yoga", "2026-12-15 09:00"},
    {"demain\u00a0à\u00a015h", "demain\u00a0à\u00a015h", "2026-12-15 15:00"},
    // Body cleaning.
    {"remind me to call mom tomorrow", "call mom", "2026-12-15 09:00"},
    {"pense à sortir le chien demain", "sortir le chien", "2026-12-15 09:00"},
    {"recuerdame que pagar mañana", "pagar", "2026-12-15 09:00"},
    {"Note: acheter lait", "acheter lait", nullptr},
    {"  Acheter   du\t\tPAIN  demain ", "Acheter du PAIN", "2026-12-15 09:00"},
    {"Réunion\u2003\u00a0équipe demain", "Réunion équipe", "2026-12-15 09:00"},
    {"café  crème\u3000\u3000à emporter demain", "café crème à emporter", "2026-12-15 09:00"},
    {"de la farine à", "de la farine", nullptr},
    {"vers la gare", "la gare", nullptr},
    {"ce soir", "ce soir", "2026-12-14 19:00"},
    {"demain\t,", "demain\t,", "2026-12-15 09:00"},
    {"demain ;\t-", "demain ;\t-", "2026-12-15 09:00"},
    {"", "", nullptr},
    {" \t\n ", "", nullptr},
};

// The test parameter is the name of a time zone, so one table runs under several zones without
// being copied. The test framework builds a new fixture for each test and parameter, so nothing
// carries over between two zones.
class Analyseur : public ::testing::TestWithParam<const char*> {
  protected:
    // GetParam() can be read this early because the parameter is set before the fixture is
    // constructed. locate_zone throws on a name the time zone database does not know, so the test
    // then fails before its body runs. The database owns the zone, and the pointer must not be
    // deleted.
    const date::time_zone* zone = date::locate_zone(GetParam());
};

// The expected times are local, so the same rows must hold in both zones although the instants
// behind them differ: 10:00 on 14 December is 09:00 UTC in Paris and 15:00 UTC in New York.
TEST_P(Analyseur, LitChaquePhraseDuTableau) {
    // The fixture's zone goes in with the table, as days have to be counted on the local calendar.
    // "minuit" expects 00:00 on the 15th, which in Paris is still 23:00 UTC on the 14th, so a day
    // taken from UTC would be wrong there.
    test::verifier(CAS, zone);
}

// One zone lies ahead of UTC and the other behind it, so an offset applied with the wrong sign or
// left out shows in at least one run. Without this instantiation the parameterised test would have
// no zone to run in.
INSTANTIATE_TEST_SUITE_P(DeuxFuseaux, Analyseur,
                         ::testing::Values("Europe/Paris", "America/New_York"));

}  // namespace
}  // namespace qova::core
