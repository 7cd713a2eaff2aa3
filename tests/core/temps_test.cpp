/*
 * Checks the two directions between instants and ISO 8601 text: iso writes one fixed UTC form in
 * whole seconds, and depuis_iso reads several forms or returns nothing. Expected instants are
 * built from calendar fields by a local helper, so neither function is judged by the other, except
 * in the last case, which chains them on purpose.
 */
#include "core/temps.h"

#include <gtest/gtest.h>

namespace qova::core {
namespace {

using namespace std::chrono;

// Adds the time of day to midnight UTC of the given date, down to the microsecond that Instant
// must be able to hold.
Instant utc(int a, unsigned m, unsigned j, int h, int mi, int s, int us = 0) {
    return Instant{sys_days{year{a} / m / j}} + hours{h} + minutes{mi} + seconds{s} +
           microseconds{us};
}

TEST(Iso, EcritLaFormeFixeEnCoupantLesFractions) {
    EXPECT_EQ(iso(utc(2026, 9, 8, 14, 0, 0, 900000)), "2026-09-08T14:00:00Z");
    EXPECT_EQ(iso(utc(2026, 9, 8, 16, 0, 0, 900000) - hours{2}), "2026-09-08T14:00:00Z");
    EXPECT_EQ(iso(utc(1, 1, 1, 0, 0, 0)), "0001-01-01T00:00:00Z");
    EXPECT_EQ(iso(utc(2026, 12, 31, 23, 59, 59, 999999)), "2026-12-31T23:59:59Z");
    // Half a second before the epoch is a negative count, so the cut must go down to the earlier
    // second. Rounding towards zero would give 1970-01-01T00:00:00Z.
    EXPECT_EQ(iso(utc(1969, 12, 31, 23, 59, 59, 500000)), "1969-12-31T23:59:59Z");
    EXPECT_EQ(iso(utc(10000, 1, 2, 3, 4, 5)), "10000-01-02T03:04:05Z");
    EXPECT_EQ(iso(std::optional<Instant>{}), std::nullopt);
}

// An offset is subtracted to reach UTC: 16:00+02:00 and 09:30-04:30 both give 14:00, and
// 01:00+11:00 on the 9th falls back to the 8th. Text without a zone is read as UTC, and a date
// alone as midnight. Digits past the microsecond are cut, not rounded: .1234569 gives 123456.
TEST(DepuisIso, LitChaqueFormeAdmise) {
    const Instant attendu = utc(2026, 9, 8, 14, 0, 0);
    const struct {
        const char* texte;
        Instant instant;
    } cas[] = {
        {"2026-09-08T14:00:00Z", attendu},
        {"2026-09-08T16:00:00+02:00", attendu},
        {"2026-09-08 14:00:00", attendu},
        {"2026-09-08T14:00", attendu},
        {"2026-09-08T14:00Z", attendu},
        {"2026-09-08T09:30:00-04:30", attendu},
        {"2026-09-08T14:00:00+00:00", attendu},
        {"2026-09-08T15:00:30+01:00:30", attendu},
        {"2026-09-08", utc(2026, 9, 8, 0, 0, 0)},
        {"2026-09-08T14:00:00.5Z", attendu + milliseconds{500}},
        {"2026-09-08T14:00:00.1234569", attendu + microseconds{123456}},
        {"2026-09-09T01:00:00+11:00", attendu},
        {"2024-02-29T00:00:00Z", utc(2024, 2, 29, 0, 0, 0)},
    };
    for (const auto& c : cas) {
        auto lu = depuis_iso(c.texte);
        ASSERT_TRUE(lu.has_value()) << c.texte;
        EXPECT_EQ(*lu, c.instant) << c.texte;
    }
}

// The whole text must match, with no trimming and no tolerated tail, and the date must exist in
// the calendar. The range applies after conversion to UTC: 0001-01-01T00:00:00+01:00 falls in year
// 0 and 9999-12-31T23:00:00-02:00 in year 10000, so both are refused.
TEST(DepuisIso, TexteIllisibleDonneAbsent) {
    for (const char* texte : {"",
                              "demain",
                              "2026-09-08T",
                              "2026-09-08T14",
                              "2026-9-8",
                              "2026-09-08T14:00:00ZZ",
                              "Z",
                              "2026-09-08Z",
                              "2026-09-08T14:00:00+02:00Z",
                              "2026-09-08TZ",
                              "2026-13-01",
                              "2025-02-29",
                              "2026-09-31",
                              "2026-09-08T24:00",
                              "2026-09-08T14:60",
                              "2026-09-08T14:00:61",
                              "2026-09-08T14:00:00+2",
                              "2026-09-08T14:00:00+24:00",
                              "2026-09-08T14:00:00.",
                              " 2026-09-08",
                              "2026-09-08 ",
                              "0000-01-01",
                              "0001-01-01T00:00:00+01:00",
                              "9999-12-31T23:00:00-02:00",
                              "2026-09-08x14:00",
                              "２０２６-09-08",
                              "2026-09-08T14:00:00+02:00 trop"}) {
        EXPECT_EQ(depuis_iso(texte), std::nullopt) << texte;
    }
}

// Holds only for whole seconds, since iso drops fractions. The values include both ends of the
// readable range, years 1 and 9999.
TEST(DepuisIso, RelitToutCeQueIsoEcrit) {
    for (Instant t :
         {utc(2026, 9, 8, 14, 0, 0), utc(1970, 1, 1, 0, 0, 0), utc(9999, 12, 31, 23, 59, 59),
          utc(1, 1, 1, 0, 0, 0), utc(2000, 2, 29, 12, 34, 56)}) {
        EXPECT_EQ(depuis_iso(iso(t)), t);
    }
}

}  // namespace
}  // namespace qova::core
