// The ways of saying a moment beyond the plain ones, kind by kind, in French, English and
// Spanish: each reading is the one the words give, or none when they give none. Unless a case
// says otherwise, now is Monday 14 December 2026 at 10:00 local time.
#include <gtest/gtest.h>

#include "analyser/outils.h"

namespace qova::core {
namespace {

using test::Cas;

// A function rather than a global, so the lookup happens inside the test that asks for it and an
// exception from a missing zone database is reported there, not during start-up. The returned zone
// belongs to the library.
const date::time_zone* paris() {
    return date::locate_zone("Europe/Paris");
}

// A date in digits needs no article when a time goes with it. The two numbers are ordered by the
// language of the sentence: "12/02 18h" is 12 February and "cita 3/2" is 3 February, day first,
// while "dentist 2/7" is 7 February, month first.
TEST(Formes, DatesEnChiffresSansArticleAvecUneHeure) {
    const Cas cas[] = {
        {"12/02 18h", "12/02 18h", "2027-02-12 18:00"},
        {"dentist 2/7 at 9am", "dentist", "2027-02-07 09:00"},
        {"cita 3/2 a las 10:30", "cita", "2027-02-03 10:30"},
        // A fraction beside a time elsewhere is still a fraction: two moments, none read.
        {"acheter 1/2 litre de lait à 18h", "acheter 1/2 litre de lait à 18h", nullptr},
        // Year written first, the time kept with its date.
        {"le 2027-04-18 à 15h", "le 2027-04-18 à 15h", "2027-04-18 15:00"},
        {"dentist 2027/4/18", "dentist", "2027-04-18 09:00"},
        {"le 2027-02-29 à 9h", "le 2027-02-29 à 9h", nullptr},
    };
    // Month first is passed for the whole table, which shows that only the English row follows it.
    // With day first, "dentist 2/7" would be 2 July.
    test::verifier(cas, paris(), OrdreDate::mois_jour);
}

// A day number without a month goes to the next month that has that day: on 14 December "the 2nd"
// is 2 January. An nth weekday is counted inside its month: 1 February 2027 is a Monday, so its
// first Tuesday is the 2nd. "Last" is not the same as fourth, since the fourth Friday of January
// 2027 is the 22nd and the row expects the 29th.
TEST(Formes, OrdinauxEtNiemeJourDeLaSemaine) {
    const Cas cas[] = {
        {"pay rent on the 2nd", "pay rent", "2027-01-02 09:00"},
        {"lunch the 21st at noon", "lunch", "2026-12-21 12:00"},
        {"payer le loyer le 1er", "payer le loyer", "2027-01-01 09:00"},
        {"le 2 au matin", "le 2 au matin", "2027-01-02 09:00"},
        {"dentista el día 5", "dentista", "2027-01-05 09:00"},
        {"el primero de marzo", "el primero de marzo", "2027-03-01 09:00"},
        {"payer le premier mars", "payer", "2027-03-01 09:00"},
        {"the last Friday of the month", "the last Friday of the month", "2026-12-25 09:00"},
        // December's last Friday gone: January's, a month with five Fridays.
        {"the last Friday of the month", "the last Friday of the month", "2027-01-29 09:00",
         "2026-12-26 10:00"},
        {"le premier mardi de février", "le premier mardi de février", "2027-02-02 09:00"},
        {"el primer viernes de abril", "el primer viernes de abril", "2027-04-02 09:00"},
        // The 14th is today: its time said, even past, is kept.
        {"the 14th at 9am", "the 14th at 9am", "2026-12-14 09:00"},
        // No 31st in February: March's.
        {"on the 31st", "on the 31st", "2027-03-31 09:00", "2027-02-10 10:00"},
        {"on the 29th", "on the 29th", "2028-02-29 09:00", "2028-02-10 10:00"},
        // «le 14» alone may be a bus or a room: unread, beside a time as alone.
        {"le 14 à 10h", "le 14 à 10h", nullptr},
    };
    // No digit order is passed, as no row here writes a date as two numbers with a slash.
    test::verifier(cas, paris());
}

// Quarters and halves are worked out before the day is chosen. "10h moins le quart" is 09:45,
// already past at 10:00, so it falls on the 15th, while "half past ten" is still ahead and stays
// on the 14th. An hour written with "h" is taken as said, so "8h et quart" is 08:15 the next day,
// but the bare 6 of "a las 6 y cuarto" is read as 18:15.
TEST(Formes, HeuresDites) {
    const Cas cas[] = {
        {"call mom at quarter past 4", "call mom", "2026-12-14 16:15"},
        {"quarter to 8 tonight", "quarter to 8 tonight", "2026-12-14 19:45"},
        {"half past ten", "half past ten", "2026-12-14 10:30"},
        {"10h moins le quart", "10h moins le quart", "2026-12-15 09:45"},
        {"appeler à 8h et quart", "appeler", "2026-12-15 08:15"},
        {"déjeuner midi et quart", "déjeuner", "2026-12-14 12:15"},
        {"minuit et demi", "minuit et demi", "2026-12-15 00:30"},
        {"5h de l'après-midi", "5h de l'après-midi", "2026-12-14 17:00"},
        {"a las 6 y cuarto", "a las 6 y cuarto", "2026-12-14 18:15"},
        {"a las 10 y media", "a las 10 y media", "2026-12-14 10:30"},
        {"las 8 menos cuarto de la tarde", "las 8 menos cuarto de la tarde", "2026-12-14 19:45"},
        {"recoger a los niños a las 4 y media de la tarde", "recoger a los niños",
         "2026-12-14 16:30"},
        {"dinner 7.15pm", "dinner", "2026-12-14 19:15"},
        {"meet at 10.45", "meet", "2026-12-14 10:45"},
        {"rdv 8h10 PM", "rdv", "2026-12-14 20:10"},
        {"yoga 6.13 AM", "yoga", "2026-12-15 06:13"},
        {"cena a las 9 pm", "cena", "2026-12-14 21:00"},
        {"1 at night", "1 at night", "2026-12-15 01:00"},
        {"pay 10.45 euros", "pay 10.45 euros", nullptr},
        // A dotted time needs a preposition or a day before it, and no currency after it.
        {"rdv demain 10.45", "rdv", "2026-12-15 10:45"},
        {"meet 10.45", "meet 10.45", nullptr},
        {"pay 10.45 euros tomorrow", "pay 10.45 euros", "2026-12-15 09:00"},
        {"buy it at 10.45 € tomorrow", "buy it at 10.45 € tomorrow", nullptr},
        {"at 25.99", "25.99", nullptr},
    };
    // The rows on prices check the body as well as the time: "10.45 euros" stays in the task while
    // "tomorrow" alone gives the due time, at the default 09:00.
    test::verifier(cas, paris());
}

// A bare number counts as a time here because it opens the sentence after a preposition and a task
// follows it. "at 6" becomes 18:00 today, whereas "at 9" keeps the morning and, 09:00 being past,
// moves to the 15th. With "h" there is no afternoon reading: "à 7h" is 07:00 the next day.
TEST(Formes, UneHeureEnTete) {
    const Cas cas[] = {
        {"at 6 ring the plumber", "ring the plumber", "2026-12-14 18:00"},
        {"à 7h sortir le chien", "sortir le chien", "2026-12-15 07:00"},
        {"a las 6 llamar al fontanero", "llamar al fontanero", "2026-12-14 18:00"},
        {"at 9 call the bank", "call the bank", "2026-12-15 09:00"},
        // The preposition tells the language: Spanish «a la 1» is 13:00, French «à 2» 02:00.
        {"a la 1 comer", "comer", "2026-12-14 13:00"},
        {"à 2 appeler", "appeler", "2026-12-15 02:00"},
        // Alone, or inside the task, a bare number stays unread.
        {"at 3", "3", nullptr},
        {"call Bob at 6", "call Bob at 6", nullptr},
    };
    // The two unread rows differ in their body: "at 3" loses its preposition, but "call Bob at 6"
    // is kept whole.
    test::verifier(cas, paris());
}

// Each part of the day stands for a fixed hour: 15:00 for the afternoon, 16:00 for "media tarde",
// 11:00 for "fin de matinée", 18:00 for the end of the day. The earliest is 11:00, so with now at
// 10:00 they are all still ahead and only "tmrw" changes the day.
TEST(Formes, PartiesDuJourEtDeLaSemaine) {
    const Cas cas[] = {
        {"call Ann this afternoon", "call Ann", "2026-12-14 15:00"},
        {"tmrw afternoon gym", "gym", "2026-12-15 15:00"},
        {"courses cet aprem", "courses", "2026-12-14 15:00"},
        {"merendar a media tarde", "merendar", "2026-12-14 16:00"},
        {"appeler en fin de matinée", "appeler", "2026-12-14 11:00"},
        {"relancer en fin de journée", "relancer", "2026-12-14 18:00"},
        {"send report by end of day", "send report", "2026-12-14 18:00"},
        {"enviar el informe a última hora", "enviar el informe", "2026-12-14 18:00"},
    };
    test::verifier(cas, paris());
}

// A period is brought down to one day at 09:00: the week-end to its Saturday, next week to its
// Monday, the end of the week to Friday, the end of the month to its last day.
TEST(Formes, PeriodesLuesParUnJour) {
    // A weekday joined to "next week" is counted from that week's Monday, not from today. The
    // nearest Thursday is the 17th, but next week opens on the 21st, so Thursday is the 24th.
    const Cas cas[] = {
        {"clean the garage this weekend", "clean the garage", "2026-12-19 09:00"},
        {"ranger ce week-end", "ranger", "2026-12-19 09:00"},
        {"limpiar este finde", "limpiar", "2026-12-19 09:00"},
        // Said on the Sunday, the week-end is today.
        {"ce week-end", "ce week-end", "2026-12-20 09:00", "2026-12-20 08:00"},
        {"the weekend after next", "the weekend after next", nullptr},
        {"call the bank next week", "call the bank", "2026-12-21 09:00"},
        {"relancer Paul la semaine prochaine", "relancer Paul", "2026-12-21 09:00"},
        {"llamar la semana que viene", "llamar", "2026-12-21 09:00"},
        {"thursday next week at 3pm", "thursday next week at 3pm", "2026-12-24 15:00"},
        {"jeudi de la semaine prochaine", "jeudi de la semaine prochaine", "2026-12-24 09:00"},
        {"el jueves de la semana que viene", "el jueves de la semana que viene",
         "2026-12-24 09:00"},
        {"finish it by the end of the week", "finish it", "2026-12-18 09:00"},
        {"rendre le dossier d'ici la fin de la semaine", "rendre le dossier", "2026-12-18 09:00"},
        {"pagar a finales de semana", "pagar", "2026-12-18 09:00"},
        {"invoice at the end of the month", "invoice", "2026-12-31 09:00"},
        {"payer à la fin du mois", "payer", "2026-12-31 09:00"},
        {"pagar a fin de mes", "pagar", "2026-12-31 09:00"},
        {"end of the month", "end of the month", "2027-02-28 09:00", "2027-02-10 10:00"},
        {"end of the month", "end of the month", "2028-02-29 09:00", "2028-02-10 10:00"},
    };
    // The two February rows keep the last day tied to the calendar: the 28th in 2027 and the 29th
    // in 2028, a leap year.
    test::verifier(cas, paris());
}

// A time word that belongs to a name must give no due time, even when it would be a full moment
// elsewhere: "midi" is noon in "déjeuner à midi" but not in "le Midi Libre", and "13h" is part of
// the programme's name.
TEST(Formes, MotsDuTempsDansDesNoms) {
    const Cas cas[] = {
        {"Mardi gras", "Mardi gras", nullptr},
        {"soirée crêpes", "soirée crêpes", nullptr},
        {"regarder le journal de 13h", "regarder le journal de 13h", nullptr},
        {"acheter le Midi Libre", "acheter le Midi Libre", nullptr},
        {"réserver la lune de miel", "réserver la lune de miel", nullptr},
        {"afternoon tea with Jane", "afternoon tea with Jane", nullptr},
        {"send the Monday meeting minutes", "send the Monday meeting minutes", nullptr},
        {"read Thursday Murder Club", "read Thursday Murder Club", nullptr},
        {"watch Saturday Night Live", "watch Saturday Night Live", nullptr},
        {"ir a la noche en blanco", "ir a la noche en blanco", nullptr},
        {"apuntarse al club de los viernes", "apuntarse al club de los viernes", nullptr},
        // The name stays in the body of a sentence that says a moment beside it.
        {"soirée crêpes demain à 19h", "soirée crêpes", "2026-12-15 19:00"},
        {"watch Saturday Night Live tomorrow", "watch Saturday Night Live", "2026-12-15 09:00"},
    };
    // The last two rows guard the other side: a name must not block the real moment beside it, nor
    // lose words to it. "Saturday Night" stays in the body, and the due time comes from
    // "tomorrow", not from Saturday.
    test::verifier(cas, paris());
}

// Read as their first occurrence, until repeats exist.
TEST(Formes, JoursAuPlurielEtChaque) {
    // The first occurrence is the next such weekday after today. "cada lunes" said on a Monday
    // gives the 21st, not the 14th, while Tuesday is simply the 15th. A time said with it is kept,
    // as in Thursday the 17th at 18:00.
    const Cas cas[] = {
        {"tous les jeudis à 18h", "tous les jeudis à 18h", "2026-12-17 18:00"},
        {"sport every friday", "sport", "2026-12-18 09:00"},
        {"cada lunes gimnasio", "gimnasio", "2026-12-21 09:00"},
        {"yoga on Tuesdays", "yoga", "2026-12-15 09:00"},
        {"los sábados mercado", "mercado", "2026-12-19 09:00"},
    };
    test::verifier(cas, paris());
}

// Only the start of a range becomes the due time, but the end is still needed to read it. In "8 -
// 11pm" the pm carries over to the 8, giving 20:00. In "11-1pm" it cannot, since 23:00 would come
// after 13:00, so the start is 11:00. In "du 10 au 22 août" the month comes from the end.
TEST(Formes, PlagesLuesParLeurDebut) {
    const Cas cas[] = {
        {"réunion 13-15h", "réunion", "2026-12-14 13:00"},
        {"réunion 13h à 15h", "réunion", "2026-12-14 13:00"},
        {"party 8 - 11pm", "party", "2026-12-14 20:00"},
        {"brunch 11-1pm", "brunch", "2026-12-14 11:00"},
        {"cours de 9h à 11h", "cours", "2026-12-15 09:00"},
        {"appeler entre 14h et 16h", "appeler", "2026-12-14 14:00"},
        {"call between 2 and 4pm", "call", "2026-12-14 14:00"},
        // «et» alone joins no range: two times, none read.
        {"appeler à 14h et 16h", "appeler à 14h et 16h", nullptr},
        {"vacances du 10 au 22 août", "vacances", "2027-08-10 09:00"},
        {"congrès 17-19 décembre", "congrès", "2026-12-17 09:00"},
        {"trip Dec 17–19", "trip", "2026-12-17 09:00"},
        {"from December 17th to the 19th", "from December 17th to the 19th", "2026-12-17 09:00"},
        {"from Monday to Wednesday", "from Monday to Wednesday", "2026-12-21 09:00"},
        {"congés du lundi au mercredi", "congés", "2026-12-21 09:00"},
        {"del lunes al miércoles", "del lunes al miércoles", "2026-12-21 09:00"},
        // A number before «à» with nothing opening a range is no start.
        {"réunion salle 3 à 15h", "réunion salle 3", "2026-12-14 15:00"},
        {"de 9 à 11h", "de 9 à 11h", "2026-12-15 09:00"},
        {"appeler le 06 12 34 56 78 à 10h", "appeler le 06 12 34 56 78", "2026-12-15 10:00"},
    };
    // The rows with "salle 3" and the phone number protect the body: a number standing before "à"
    // must neither open a range nor vanish from the task.
    test::verifier(cas, paris());
}

// Hours, days and weeks are exact lengths, so they are expected in seconds: 1.5 weeks is 907200.
// Months and years vary in length and are expected as local dates that keep the time of now,
// unless another time is said.
TEST(Formes, DureesDecimalesEnMoisEtEnAnnees) {
    // Decimals are accepted down to the half minute: 2.5 minutes is 150 seconds, five halves,
    // whereas 2.3 minutes is 138 seconds and is left unread.
    const Cas cas[] = {
        {"in 1.5 hours", "in 1.5 hours", "+5400"},
        {"dans 2,5 h", "dans 2,5 h", "+9000"},
        {"in 1.25 hours", "in 1.25 hours", "+4500"},
        {"in 1.5 days", "in 1.5 days", "+129600"},
        {"dans 1,5 jour", "dans 1,5 jour", "+129600"},
        {"en 1,5 semanas", "en 1,5 semanas", "+907200"},
        {"en 2,5 minutos", "en 2,5 minutos", "+150"},
        // Not a whole half minute: left to the AI.
        {"in 2.3 minutes", "in 2.3 minutes", nullptr},
        {"renouveler dans un mois", "renouveler", "2027-01-14 10:00"},
        {"dentro de un año", "dentro de un año", "2027-12-14 10:00"},
        {"in 2 years", "in 2 years", "2028-12-14 10:00"},
        // 31 January and a month: the last day of February.
        {"dans 1 mois", "dans 1 mois", "2027-02-28 10:00", "2027-01-31 10:00"},
        {"dans un mois à 9h", "dans un mois à 9h", "2027-01-14 09:00"},
        {"call the plumber now", "call the plumber", "+0"},
        {"maintenant", "maintenant", "+0"},
        {"llamar ahora", "llamar", "+0"},
    };
    test::verifier(cas, paris());
}

// Small words tied to the moment must leave with it: "al" before "mediodía", "next" and "morning"
// around "friday", "el próximo" before "viernes". Here "next friday" is the 18th, the coming
// Friday, not the one a week later.
TEST(Formes, CorpsSansMotsOrphelins) {
    const Cas cas[] = {
        {"comer con Ana al mediodía", "comer con Ana", "2026-12-14 12:00"},
        {"next friday morning call the bank", "call the bank", "2026-12-18 09:00"},
        {"el próximo viernes cena", "cena", "2026-12-18 09:00"},
    };
    test::verifier(cas, paris());
}

// A severity word counts at the start or the end of the sentence, where it is removed from the
// body with its punctuation. Inside the task, as in "le dossier urgent à Paul", it describes
// something else: it stays and the level is normal. Alone it also stays, since removing it would
// leave an empty body.
TEST(Formes, GraviteDiteDansLaPhrase) {
    // These rows have their own type because they check a severity and no due time.
    const struct {
        const char* texte;
        const char* corps;
        Niveau niveau;
    } cas[] = {
        {"urgent : appeler le plombier", "appeler le plombier", Niveau::urgent},
        {"URGENT appeler le notaire", "appeler le notaire", Niveau::urgent},
        {"important : payer la facture", "payer la facture", Niveau::important},
        {"call the bank asap", "call the bank", Niveau::urgent},
        {"urgent: send the report", "send the report", Niveau::urgent},
        {"llamar al médico, urgente", "llamar al médico", Niveau::urgent},
        {"importante: pagar la luz", "pagar la luz", Niveau::important},
        {"rendre le dossier urgent à Paul", "rendre le dossier urgent à Paul", Niveau::normal},
        {"urgent", "urgent", Niveau::normal},
    };
    // Now is passed to the analyser as a fixed instant, so the results do not depend on the day
    // the tests run.
    const Instant maintenant = test::a_l_heure(paris(), "2026-12-14 10:00");
    for (const auto& c : cas) {
        const Analyse a = analyser(c.texte, maintenant, paris());
        // EXPECT rather than ASSERT lets the remaining sentences run after a failure, and the text
        // added to the message tells which row failed.
        EXPECT_EQ(a.body, c.corps) << c.texte;
        EXPECT_EQ(a.severity, c.niveau) << c.texte;
    }
    // Severity and moment are said together here, so both must be taken out of one sentence
    // without either hiding the other: "URGENT:" goes from the front, "demain à 9h" from the end,
    // and "appeler Paul" remains.
    const Analyse avec_heure = analyser("URGENT: appeler Paul demain à 9h", maintenant, paris());
    EXPECT_EQ(avec_heure.body, "appeler Paul");
    EXPECT_EQ(avec_heure.severity, Niveau::urgent);
    // Both instants go through the same conversion to text, so a mismatch is shown as two strings.
    // The expected one is built from 09:00 on the 15th in the zone given to the analyser; another
    // zone would shift it.
    EXPECT_EQ(test::texte_de(avec_heure.due_at),
              test::texte_de(test::a_l_heure(paris(), "2026-12-15 09:00")));
}

}  // namespace
}  // namespace qova::core
