// Explicit dates, durations said in words, parts of the day, and sentences that say two
// moments, in French, English and Spanish. Unless a case says otherwise, now is Monday
// 14 December 2026 at 10:00 local time; a date already past this year is next year's.
#include <gtest/gtest.h>

#include "analyser/outils.h"

namespace qova::core {
namespace {

using test::Cas;

const Cas DATES_FR[] = {
    {"le 14 juillet", "le 14 juillet", "2027-07-14 09:00"},
    {"fête le 14 juillet à 10h", "fête", "2027-07-14 10:00"},
    {"14 juillet 2027", "14 juillet 2027", "2027-07-14 09:00"},
    {"payer le loyer le 1er janvier", "payer le loyer", "2027-01-01 09:00"},
    {"le 20 décembre", "le 20 décembre", "2026-12-20 09:00"},
    {"le 2/3 à 8h", "le 2/3 à 8h", "2027-03-02 08:00"},
    {"dentiste 02/03/2027 14h30", "dentiste", "2027-03-02 14:30"},
    {"réunion vendredi 18 décembre", "réunion", "2026-12-18 09:00"},
    // The weekday said beside it is not that date's.
    {"réunion jeudi 18 décembre", "réunion jeudi 18 décembre", nullptr},
    // Year rollover on 31 December.
    {"le 1er janvier", "le 1er janvier", "2027-01-01 09:00", "2026-12-31 23:00"},
    {"le 31/12 à 20h", "le 31/12 à 20h", "2026-12-31 20:00", "2026-12-31 10:00"},
    {"le 31 décembre", "le 31 décembre", "2026-12-31 09:00", "2026-12-31 08:00"},
    // 29 February comes with the next leap year; an impossible date is not read.
    {"le 29 février", "le 29 février", "2028-02-29 09:00"},
    {"le 29/02/2027 à 9h", "le 29/02/2027 à 9h", nullptr},
    {"le 31/02 à 10h", "le 31/02 à 10h", nullptr},
    // A date equal to today: a time already past is kept (it rings at once), the default hour
    // already past leaves the sentence unsettled.
    {"le 14 décembre à 9h", "le 14 décembre à 9h", "2026-12-14 09:00"},
    {"le 14 décembre", "le 14 décembre", nullptr},
    {"le 14 décembre", "le 14 décembre", "2026-12-14 09:00", "2026-12-14 08:00"},
    // A fraction is not a date.
    {"acheter 1/2 litre de lait", "acheter 1/2 litre de lait", nullptr},
};

const Cas DATES_EN[] = {
    {"March 2nd at 4pm", "March 2nd at 4pm", "2027-03-02 16:00"},
    {"dentist Mar 2nd", "dentist", "2027-03-02 09:00"},
    {"call mom on 3/2", "call mom", "2027-03-02 09:00"},
    {"pay rent on 13/1", "pay rent", "2027-01-13 09:00"},
    {"party on December 31st at 9pm", "party", "2026-12-31 21:00"},
    {"July 4, 2027", "July 4, 2027", "2027-07-04 09:00"},
    {"the 2nd of March", "the 2nd of March", "2027-03-02 09:00"},
    {"meeting Friday December 18", "meeting", "2026-12-18 09:00"},
    {"on 2/30 at 10am", "on 2/30 at 10am", nullptr},
    {"on 12/14 at 9am", "on 12/14 at 9am", "2026-12-14 09:00"},
};

const Cas DATES_ES[] = {
    {"el 14 de julio a las 10", "el 14 de julio a las 10", "2027-07-14 10:00"},
    {"cita el 2/3", "cita", "2027-03-02 09:00"},
    {"pagar el 5 de enero de 2027", "pagar", "2027-01-05 09:00"},
    {"el 20 de diciembre a las 18h", "el 20 de diciembre a las 18h", "2026-12-20 18:00"},
    {"el 1 de enero", "el 1 de enero", "2027-01-01 09:00", "2026-12-31 23:00"},
    {"el 29 de febrero a las 9h", "el 29 de febrero a las 9h", "2028-02-29 09:00"},
    {"el 30 de febrero a las 9h", "el 30 de febrero a las 9h", nullptr},
};

TEST(Dates, FrancaisAnglaisEspagnol) {
    const auto* paris = date::locate_zone("Europe/Paris");
    test::verifier(DATES_FR, paris);
    test::verifier(DATES_EN, paris, OrdreDate::mois_jour);
    test::verifier(DATES_ES, paris);
}

// "3/2" in English follows the order the locale writes dates in; French and Spanish are day
// first whatever the locale, and a first number above 12 is a day in every language.
TEST(Dates, OrdreDesChiffresSelonLaLangueEtLaLocale) {
    const auto* paris = date::locate_zone("Europe/Paris");
    const Cas mois_d_abord[] = {
        {"on 12/13", "on 12/13", "2027-12-13 09:00"},
        {"call mom on 3/2", "call mom", "2027-03-02 09:00"},
        {"le 3/2", "le 3/2", "2027-02-03 09:00"},
        {"on 13/12", "on 13/12", "2026-12-13 09:00", "2026-12-13 08:00"},
    };
    const Cas jour_d_abord[] = {
        {"on 12/13", "on 12/13", nullptr},
        {"call mom on 3/2", "call mom", "2027-02-03 09:00"},
        {"el 3/2", "el 3/2", "2027-02-03 09:00"},
        {"on 13/12", "on 13/12", "2026-12-13 09:00", "2026-12-13 08:00"},
    };
    test::verifier(mois_d_abord, paris, OrdreDate::mois_jour);
    test::verifier(jour_d_abord, paris, OrdreDate::jour_mois);
}

TEST(Dates, OrdreDuSystemeLuDansSaLocale) {
    // The C locale writes %m/%d/%y.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(ordre_date_systeme(), OrdreDate::mois_jour);
    setenv("LC_ALL", "C.UTF-8", 1);
}

const Cas DUREES[] = {
    {"dans 1h30 sortir le linge", "sortir le linge", "+5400"},
    {"dans 1 h 30", "dans 1 h 30", "+5400"},
    {"dans une heure", "dans une heure", "+3600"},
    {"appeler dans une demi-heure", "appeler", "+1800"},
    {"dans une heure et demie", "dans une heure et demie", "+5400"},
    {"dans un quart d'heure", "dans un quart d'heure", "+900"},
    {"dans deux heures appeler", "appeler", "+7200"},
    {"dans 2 heures et 15 minutes", "dans 2 heures et 15 minutes", "+8100"},
    {"dans 3 semaines", "dans 3 semaines", "+1814400"},
    {"dans 2 semaines à 9h", "dans 2 semaines à 9h", "2026-12-28 09:00"},
    {"dans 2 jours le soir", "dans 2 jours le soir", "2026-12-16 19:00"},
    {"in 1h30", "in 1h30", "+5400"},
    {"in an hour", "in an hour", "+3600"},
    {"in half an hour call Bob", "call Bob", "+1800"},
    {"in an hour and a half", "in an hour and a half", "+5400"},
    {"in a quarter of an hour", "in a quarter of an hour", "+900"},
    {"in 1 hour 30 minutes", "in 1 hour 30 minutes", "+5400"},
    {"in 3 weeks", "in 3 weeks", "+1814400"},
    {"in two days at 3pm", "in two days at 3pm", "2026-12-16 15:00"},
    {"en una hora", "en una hora", "+3600"},
    {"en media hora", "en media hora", "+1800"},
    {"dentro de una hora y media", "dentro de una hora y media", "+5400"},
    {"en un cuarto de hora", "en un cuarto de hora", "+900"},
    {"en 2 horas y 15 minutos", "en 2 horas y 15 minutos", "+8100"},
    {"dentro de 3 semanas", "dentro de 3 semanas", "+1814400"},
    {"en dos días pagar", "pagar", "+172800"},
    // Minutes glued to something else are no minutes: the hour alone, and what follows stays.
    {"dans 1h305", "dans 1h305", nullptr},
};

TEST(Durees, DitesEnChiffresEnMotsOuMelees) {
    test::verifier(DUREES, date::locate_zone("Europe/Paris"));
}

const Cas PARTIES_DU_JOUR[] = {
    {"ce soir", "ce soir", "2026-12-14 19:00"},
    {"acheter du pain ce soir", "acheter du pain", "2026-12-14 19:00"},
    // 19:00 already past: unsettled; a time said tonight and already past is kept.
    {"ce soir", "ce soir", nullptr, "2026-12-14 19:30"},
    {"ce soir à 8h", "ce soir à 8h", "2026-12-14 20:00"},
    {"ce soir à 8h", "ce soir à 8h", "2026-12-14 20:00", "2026-12-14 21:00"},
    {"8h du soir", "8h du soir", "2026-12-14 20:00"},
    {"demain soir", "demain soir", "2026-12-15 19:00"},
    {"demain soir à 9h", "demain soir à 9h", "2026-12-15 21:00"},
    {"demain 7h du matin", "demain 7h du matin", "2026-12-15 07:00"},
    {"vendredi soir cinéma", "cinéma", "2026-12-18 19:00"},
    {"3h de l'après-midi", "3h de l'après-midi", "2026-12-14 15:00"},
    {"ce matin", "ce matin", nullptr},
    {"15h du matin", "15h du matin", nullptr},
    {"tonight", "tonight", "2026-12-14 19:00"},
    {"tonight", "tonight", nullptr, "2026-12-14 20:00"},
    {"tonight at 9", "tonight at 9", "2026-12-14 21:00"},
    {"8 in the evening", "8 in the evening", "2026-12-14 20:00"},
    // No day said: 08:00 already past today is tomorrow's.
    {"8 in the morning", "8 in the morning", "2026-12-15 08:00"},
    {"tomorrow morning", "tomorrow morning", "2026-12-15 09:00"},
    {"friday night dinner", "dinner", "2026-12-18 19:00"},
    {"this afternoon", "this afternoon", "2026-12-14 15:00"},
    {"tonight at 8am", "tonight at 8am", nullptr},
    {"esta noche", "esta noche", "2026-12-14 19:00"},
    {"esta noche a las 10", "esta noche a las 10", "2026-12-14 22:00"},
    {"el viernes a las 8 de la tarde", "el viernes a las 8 de la tarde", "2026-12-18 20:00"},
    {"8 de la noche", "8 de la noche", "2026-12-14 20:00"},
    {"mañana a las 8 de la mañana", "mañana a las 8 de la mañana", "2026-12-15 08:00"},
    {"mañana por la tarde", "mañana por la tarde", "2026-12-15 15:00"},
    {"esta tarde", "esta tarde", "2026-12-14 15:00"},
};

TEST(PartiesDuJour, SeulesOuAvecUneHeure) {
    test::verifier(PARTIES_DU_JOUR, date::locate_zone("Europe/Paris"));
}

// Two moments, or one the analyser cannot read, beside the one it read: no due time, and the
// sentence stays whole for whoever settles it.
const Cas CONTRADICTIONS[] = {
    {"demain à 15h lundi", "demain à 15h lundi", nullptr},
    {"le 14 à 10h", "le 14 à 10h", nullptr},
    {"tomorrow at 3", "tomorrow at 3", nullptr},
    {"réunion à 10h le 14 juillet ou le 15 juillet", "réunion à 10h le 14 juillet ou le 15 juillet",
     nullptr},
    {"mañana a las 10 o el martes", "mañana a las 10 o el martes", nullptr},
    {"call at 9am on 31/02", "call at 9am on 31/02", nullptr},
    {"ce soir demain", "ce soir demain", nullptr},
    {"dans 10 min demain", "dans 10 min demain", nullptr},
    // A phone number beside an article is no day of the month.
    {"appeler le 06 12 34 56 78 à 10h", "appeler le 06 12 34 56 78", "2026-12-15 10:00"},
};

TEST(Contradictions, LaissentLaPhraseEntiereSansEcheance) {
    test::verifier(CONTRADICTIONS, date::locate_zone("Europe/Paris"));
    test::verifier(CONTRADICTIONS, date::locate_zone("America/New_York"));
}

}  // namespace
}  // namespace qova::core
