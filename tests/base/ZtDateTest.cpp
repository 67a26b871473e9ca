/*
 * Checks ZtDate in two ways: against tables of known dates, and against a Julian Day Number
 * formula that shares no code with the class. Day numbers count from January 1 of year 1 as day 1,
 * and weekdays run from 1 for Monday to 7 for Sunday. The jump from October 4 to October 15, 1582
 * recurs in most of the tables, because it breaks day counts, month lengths and week numbers
 * alike. Dates are mostly compared as text, which pins down the label as well as the day it stands
 * for.
 */
#include "base/ZtDate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Nothing is padded, so expected strings read "1/1/1". Three ints of up to 11 characters, two
// slashes and the terminator need 36 bytes, which leaves room for the extreme years.
std::string text(const ZtDate& d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d", d.month(), d.day(), d.year());
    return buf;
}

// Julian Day Number by the classic civil formulas, an independent reference:
// the Julian calendar up to October 4, 1582 and the Gregorian one after.
long julianDayNumber(int month, int day, int year) {
    // a is 1 for January and February and 0 otherwise: they count as the last months of the year
    // before, so a leap day falls at the end of the shifted year.
    long a = (14 - month) / 12;
    long y = year + 4800 - a;
    long m = month + 12 * a - 3;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: m = 1 (April)
    // gives 31, m = 2 (May) gives 61.
    long n = day + (153 * m + 2) / 5 + 365 * y + y / 4;
    bool gregorian = year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15)));
    // For October 15, 1582, n is 2331254, and the Gregorian branch gives 2331254 - 63 + 15 - 32045
    // = 2299161. October 4 gives 2331243 - 32083 = 2299160 in the Julian one, so the two branches
    // meet without a gap.
    return gregorian ? n - y / 100 + y / 400 - 32045 : n - 32083;
}

// January 1 of year 1 (Julian) is Julian Day 1721424.
long referenceDayNumber(int month, int day, int year) {
    return julianDayNumber(month, day, year) - 1721423;
}

}  // namespace

TEST(ZtDate, ReformOfOctober1582) {
    struct Case {
        int m, d, y;
        long dayNumber;
        int weekday;
    } cases[] = {
        {1, 1, 1, 1, 6},                 // Saturday
        {10, 4, 1582, 577737, 4},        // the last Julian day, Thursday
        {10, 15, 1582, 577738, 5},       // the first Gregorian day, Friday
        {10, 31, 1582, 577754, 7},
        {11, 1, 1582, 577755, 1},
        {12, 31, 1582, 577815, 5},
        {1, 1, 1583, 577816, 6},
        {12, 13, 2013, 735217, 5},       // a Friday
    };
    for (const Case& c : cases) {
        ZtDate d(c.m, c.d, c.y);
        SCOPED_TRACE(text(d));
        EXPECT_EQ(d.dayNumber(), c.dayNumber);
        EXPECT_EQ(d.weekday(), c.weekday);
        // The way back from number to label is checked too; it must skip the ten dropped labels.
        ZtDate back;
        back.setDayNumber(c.dayNumber);
        EXPECT_EQ(text(back), text(d));
    }
    // October 15 to 31 is 17 days, then 30 and 31 for November and December: 78.
    EXPECT_EQ(ZtDate(1, 1, 1583) - ZtDate(10, 15, 1582), 78);
    EXPECT_EQ(ZtDate(10, 15, 1582) - ZtDate(10, 4, 1582), 1);
    // The ten labels between name no day of their own: they are read in the
    // Julian calendar, so October 5 is the same day as October 15.
    EXPECT_EQ(ZtDate(10, 5, 1582).dayNumber(), ZtDate(10, 15, 1582).dayNumber());
    EXPECT_EQ(ZtDate(10, 4, 1582) + 1, ZtDate(10, 15, 1582));
    // The text is needed here: October 5 has the same day number as October 15, so the number
    // alone would not show which label was chosen.
    EXPECT_EQ(text(ZtDate(10, 4, 1582) + 1), "10/15/1582");
    EXPECT_EQ(text(ZtDate(10, 15, 1582) - 1), "10/4/1582");
    EXPECT_EQ(text(ZtDate(1, 1, 1583) - 1), "12/31/1582");
}

TEST(ZtDate, EveryDateAgreesWithTheJulianDayNumber) {
    // The range takes in the reform, Julian century years that are leap years, and Gregorian ones
    // that are not, such as 1700, as well as 1600, 2000 and 2400.
    for (int y = 1; y <= 2500; ++y) {
        long jan1 = ZtDate(1, 1, y).dayNumber();
        int daysSeen = 0;
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 31; ++d) {
                // isValid picks the dates to test, so a mistake in it would go unseen here; the
                // count in daysSeen catches it below.
                if (!ZtDate::isValid(m, d, y))
                    continue;
                ZtDate date(m, d, y);
                long expected = referenceDayNumber(m, d, y);
                // ASSERT stops at the first mismatch. With some 900000 dates, EXPECT could flood
                // the output.
                ASSERT_EQ(date.dayNumber(), expected) << text(date);
                // A Julian Day Number divisible by 7 is a Monday, hence the + 1: 2299161 % 7 is 4,
                // which gives 5, a Friday.
                ASSERT_EQ(date.weekday(), int((julianDayNumber(m, d, y) % 7)) + 1) << text(date);
                ZtDate back;
                back.setDayNumber(expected);
                ASSERT_EQ(text(back), text(date));
                ASSERT_EQ(date.dayOfYear(), date.dayNumber() - jan1 + 1);
                ++daysSeen;
            }
        }
        ASSERT_EQ(daysSeen, ZtDate::daysInYear(y)) << y;
        // The next January 1 must follow directly, so that neighbouring years neither overlap nor
        // leave a gap.
        ASSERT_EQ(ZtDate(1, 1, y + 1).dayNumber() - jan1, daysSeen) << y;
    }
}

TEST(ZtDate, LeapYearsAndMonthLengths) {
    // 1500 is a leap year only because the Julian rule, every fourth year, still holds before the
    // reform.
    for (int y : {1500, 1600, 2000, 2012, 4, 1580})
        EXPECT_TRUE(ZtDate::isLeapYear(y)) << y;
    for (int y : {1700, 1900, 2013, 2100, 1582, 1583})
        EXPECT_FALSE(ZtDate::isLeapYear(y)) << y;
    EXPECT_EQ(ZtDate::daysInYear(1582), 355);
    EXPECT_EQ(ZtDate::daysInYear(1500), 366);
    EXPECT_EQ(ZtDate::daysInYear(1900), 365);
    // monthLength counts the days that exist, 31 - 10 = 21, while daysInMonth gives the number of
    // the last day. A loop over day numbers needs the second.
    EXPECT_EQ(ZtDate::monthLength(10, 1582), 21);
    EXPECT_EQ(ZtDate::daysInMonth(10, 1582), 31);
    EXPECT_EQ(ZtDate::monthLength(2, 2012), 29);
    EXPECT_EQ(ZtDate::monthLength(2, 1900), 28);
    // A month out of range gives 0 days.
    EXPECT_EQ(ZtDate::daysInMonth(13, 2012), 0);
    EXPECT_EQ(ZtDate(10, 20, 1582).monthLength(), 21);
}

TEST(ZtDate, Validity) {
    struct Case {
        int m, d, y;
        bool valid;
    } cases[] = {
        {2, 29, 2013, false}, {13, 1, 2013, false}, {0, 1, 2013, false},
        {1, 0, 2013, false},  {1, 1, 0, false},     {1, 1, -5, false},
        {2, 29, 2012, true},  {4, 31, 2013, false}, {12, 31, 2013, true},
        {10, 4, 1582, true},  {10, 5, 1582, false}, {10, 14, 1582, false},
        {10, 15, 1582, true}, {10, 31, 1582, true}, {10, 10, 1583, true},
        {2, 29, 1500, true},  {2, 29, 1700, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZtDate::isValid(c.m, c.d, c.y), c.valid) << c.m << "/" << c.d << "/" << c.y;
    // set stores what it is given and leaves the judgement to the caller.
    ZtDate d;
    ZtDate copy = d.set(2, 30, 2013);
    EXPECT_EQ(d.day(), 30);
    EXPECT_FALSE(d.isValid());
    // February 30 keeps its label but counts on from the month's start, two days past the 28th,
    // which is March 2.
    EXPECT_EQ(copy.dayNumber(), ZtDate(3, 2, 2013).dayNumber());
}

TEST(ZtDate, WeeksAndDayOfYear) {
    // Week 1 runs from January 1 to the first Sunday, here the 6th, however short it is; Monday
    // starts the next week.
    EXPECT_EQ(ZtDate(1, 6, 2013).weekOfYear(), 1);
    EXPECT_EQ(ZtDate(1, 7, 2013).weekOfYear(), 2);
    EXPECT_EQ(ZtDate(12, 31, 2012).dayOfYear(), 366);
    EXPECT_EQ(ZtDate(12, 31, 1582).dayOfYear(), 355);
    EXPECT_EQ(ZtDate(10, 15, 1582).dayOfYear(), 278);
    // The expected values are the days of the year divided by 7, rounded up: 365 and 366 give 53,
    // 355 gives 51.
    EXPECT_EQ(ZtDate::weeksInYear(2013), 53);
    EXPECT_EQ(ZtDate::weeksInYear(2012), 53);
    EXPECT_EQ(ZtDate::weeksInYear(1582), 51);

    // December 2013 starts on a Sunday: the 1st is week 1 alone, Monday the
    // 2nd begins week 2.
    struct Case {
        int m, d, y, week;
    } cases[] = {
        {12, 1, 2013, 1}, {12, 2, 2013, 2}, {12, 8, 2013, 2}, {12, 9, 2013, 3},
        {12, 31, 2013, 6}, {4, 1, 2013, 1}, {4, 7, 2013, 1},  {4, 8, 2013, 2},
        // October 1582 starts on a Monday; Friday the 15th follows Thursday
        // the 4th in the same week.
        {10, 4, 1582, 1}, {10, 15, 1582, 1}, {10, 17, 1582, 1}, {10, 18, 1582, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZtDate(c.m, c.d, c.y).weekOfMonth(), c.week) << c.m << "/" << c.d << "/" << c.y;
}

TEST(ZtDate, Easter) {
    // March 22 and April 25 are the earliest and latest dates Easter can take in the Gregorian
    // calendar, so the table holds both ends.
    struct Case {
        int y, m, d;
    } cases[] = {
        {2013, 3, 31}, {2014, 4, 20}, {2000, 4, 23}, {2285, 3, 22},
        {2038, 4, 25}, {1818, 3, 22}, {1943, 4, 25}, {2019, 4, 21}, {2024, 3, 31},
    };
    for (const Case& c : cases) {
        ZtDate e;
        e.setEaster(c.y);
        EXPECT_EQ(text(e), std::to_string(c.m) + "/" + std::to_string(c.d) + "/" +
                               std::to_string(c.y));
        EXPECT_EQ(e.weekday(), 7) << c.y;
        ZtDate other;
        // Only the year of the given date counts; June 1 is arbitrary.
        other.setEaster(ZtDate(6, 1, c.y));
        EXPECT_EQ(other, e);
    }
    // Any year gives a date without faulting.
    for (int y : {1, 99, 100, 1583, 9999, -100, -1}) {
        ZtDate e;
        e.setEaster(y);
        EXPECT_TRUE(e.month() == 3 || e.month() == 4) << y;
    }
}

TEST(ZtDate, DaylightSaving) {
    // The period runs from the first Sunday in April to the last Sunday in October, both included.
    // In 1582 that last Sunday is the 31st.
    struct Case {
        int m, d, y;
        bool dst;
    } cases[] = {
        {4, 6, 2013, false},  {4, 7, 2013, true},   {7, 1, 2013, true},
        {10, 27, 2013, true}, {10, 28, 2013, false}, {1, 1, 2013, false},
        {4, 1, 2012, true},   {3, 31, 2012, false},  {10, 28, 2012, true},
        {10, 29, 2012, false}, {10, 31, 1582, true}, {11, 1, 1582, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZtDate(c.m, c.d, c.y).isDaylightSaving(), c.dst)
            << c.m << "/" << c.d << "/" << c.y;
    ZtDate s, e;
    s.setDaylightSavingStart(2013);
    e.setDaylightSavingEnd(ZtDate(1, 1, 2013));
    EXPECT_EQ(text(s), "4/7/2013");
    EXPECT_EQ(text(e), "10/27/2013");
}

TEST(ZtDate, MonthArithmetic) {
    // Going forward, surplus days spill over: January 31 plus a month is 3 days past February 28,
    // so March 3. Going back, they are taken off the end: 28 - 3 gives February 25.
    struct Case {
        int m, d, y, n;
        const char* expected;
    } cases[] = {
        {1, 31, 2013, 1, "3/3/2013"},     // runs on past February's end
        {3, 31, 2013, -1, "2/25/2013"},   // mirrored back from the end
        {1, 31, 2012, 1, "3/2/2012"},
        {3, 31, 2012, -1, "2/27/2012"},
        {12, 31, 2013, 2, "3/3/2014"},
        {11, 30, 2013, 1, "12/30/2013"},
        {12, 15, 2013, 1, "1/15/2014"},
        {1, 15, 2013, -1, "12/15/2012"},
        {1, 15, 2013, -25, "12/15/2010"},
        {5, 15, 2013, 24, "5/15/2015"},
        {5, 15, 2013, 0, "5/15/2013"},
        {9, 30, 1582, 1, "10/30/1582"},
        {9, 10, 1582, 1, "10/20/1582"},   // October 10, 1582 read as Julian
    };
    for (const Case& c : cases) {
        ZtDate r = ZtDate(c.m, c.d, c.y).plusMonths(c.n);
        EXPECT_EQ(text(r), c.expected) << c.m << "/" << c.d << "/" << c.y << " " << c.n;
        // Label and day number must name the same day, even where the target label did not exist
        // and was replaced.
        EXPECT_EQ(r.dayNumber(), ZtDate(r.month(), r.day(), r.year()).dayNumber());
    }
}

TEST(ZtDate, YearArithmeticKeepsMonthAndDay) {
    // Unlike month steps, a February 29 without a counterpart falls back to the 28th and does not
    // spill into March.
    struct Case {
        int m, d, y, n;
        const char* expected;
    } cases[] = {
        {3, 1, 2013, 1, "3/1/2014"},
        {1, 1, 2012, 1, "1/1/2013"},      // a plain day count would give 12/31/2012
        {1, 1, 2013, -1, "1/1/2012"},     // ... and 12/31/2011
        {2, 29, 2012, 1, "2/28/2013"},
        {2, 29, 2012, 4, "2/29/2016"},
        {2, 29, 2012, -1, "2/28/2011"},
        {1, 1, 1582, 1, "1/1/1583"},
        {1, 1, 1583, -1, "1/1/1582"},
        {6, 30, 1500, 100, "6/30/1600"},
        {7, 4, 2013, 0, "7/4/2013"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(ZtDate(c.m, c.d, c.y).plusYears(c.n)), c.expected)
            << c.m << "/" << c.d << "/" << c.y << " " << c.n;
}

TEST(ZtDate, DayArithmeticAndComparison) {
    ZtDate a(12, 30, 2013);
    ZtDate b = a + 3;
    EXPECT_EQ(text(b), "1/2/2014");
    EXPECT_EQ(b - a, 3);
    // The right operand selects the meaning: a date gives a distance in days, a number gives
    // another date.
    EXPECT_EQ(text(b - 3L), "12/30/2013");
    EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b);
    EXPECT_FALSE(a == b);
    ZtDate c = a;
    EXPECT_EQ(text(c++), "12/30/2013");
    EXPECT_EQ(text(c), "12/31/2013");
    EXPECT_EQ(text(++c), "1/1/2014");
    EXPECT_EQ(text(c--), "1/1/2014");
    EXPECT_EQ(text(--c), "12/30/2013");
    c += 365;
    EXPECT_EQ(text(c), "12/30/2014");
    c -= 365;
    EXPECT_EQ(c, a);
    EXPECT_EQ(text(a.plusWeeks(1)), "1/6/2014");
    EXPECT_EQ(text(a.plusWeeks(-2)), "12/16/2013");

    ZtDate d;
    // Day 60 of a leap year is 31 + 29, the leap day itself.
    d.setDayOfYear(60, 2012);
    EXPECT_EQ(text(d), "2/29/2012");
    d.setDayOfYear(278, 1582);
    EXPECT_EQ(text(d), "10/15/1582");

    // Extreme steps saturate instead of overflowing.
    ZtDate far = a + 9223372036854775807L;
    EXPECT_EQ(far.dayNumber(), ZtDate::kMaxDays);
    // The smallest 64-bit value has no positive counterpart, so subtraction cannot simply negate
    // the step.
    ZtDate back = a - (-9223372036854775807L - 1);
    EXPECT_EQ(back.dayNumber(), ZtDate::kMaxDays);
    ZtDate low = a - 9223372036854775807L;
    // The step is limited to kMaxDays before it is applied, so one step from a stops short of the
    // lower bound; the second one reaches it.
    EXPECT_EQ(low.dayNumber(), a.dayNumber() - ZtDate::kMaxDays);
    EXPECT_EQ((low - 9223372036854775807L).dayNumber(), -ZtDate::kMaxDays);
    EXPECT_GT(far.year(), 1000000000);
    EXPECT_LT(low.year(), -1000000000);
}

TEST(ZtDate, YearsSincePartsAndMoon) {
    ZtDate d(3, 1, 2013);
    // Only completed years count: one day short of the anniversary gives 12, the day itself 13.
    EXPECT_EQ(d.yearsSince(ZtDate(3, 2, 2000)), 12);
    EXPECT_EQ(d.yearsSince(ZtDate(3, 1, 2000)), 13);
    EXPECT_EQ(d.yearsSince(ZtDate(12, 31, 2012)), 0);
    EXPECT_EQ(d.yearsSince(ZtDate(3, 1, 2014)), -1);

    ZtDate p(7, 4, 2013);
    EXPECT_EQ(p.part(0), 4);
    EXPECT_EQ(p.part(1), 7);
    EXPECT_EQ(p.part(2), 1905);
    EXPECT_EQ(p.part(3), -1);
    EXPECT_EQ(p.part(-1), -1);

    // The phase steps through 0-7 once per synodic month (about 29.53 days);
    // known new moons fall in phase 0 or its neighbours.
    for (const ZtDate& newMoon : {ZtDate(1, 11, 2013), ZtDate(12, 2, 2013), ZtDate(1, 6, 2000)}) {
        int phase = newMoon.moonPhase();
        EXPECT_TRUE(phase == 7 || phase == 0 || phase == 1) << text(newMoon) << " " << phase;
        // 15 days are about half a synodic month, so the phase moves by half of its 8 steps,
        // wrapping round.
        EXPECT_EQ((newMoon + 15).moonPhase(), (phase + 4) % 8) << text(newMoon);
    }
}

TEST(ZtDate, ConstructionFromTimeAndToday) {
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0, so 113 and 11 mean December 2013.
    t.tm_year = 113;
    t.tm_mon = 11;
    t.tm_mday = 13;
    ZtDate d(t);
    EXPECT_EQ(text(d), "12/13/2013");
    EXPECT_EQ(text(ZtDate()), "1/1/1");
    EXPECT_EQ(ZtDate().dayNumber(), 1);

    struct tm now;
    // now must be read before today: then midnight passing in between can only make the difference
    // 1, not -1.
    ZtLocalTimeNow(&now);
    ZtDate today = ZtDate::today();
    // Both read the clock; they may straddle midnight.
    long diff = today - ZtDate(now);
    EXPECT_TRUE(diff == 0 || diff == 1);
    EXPECT_TRUE(today.isValid());
}
