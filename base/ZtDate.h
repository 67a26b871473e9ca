// ZtDate: a calendar date kept both as month, day and year and as a running
// day number, with date arithmetic, weeks and weekdays, the daylight-saving
// period and Easter. Julian calendar up to Thursday, October 4, 1582, and
// Gregorian from the next day, Friday, October 15, 1582.
//
// Day 1 is January 1 of year 1 (Julian). October 1582 holds the days 1-4
// and 15-31 (21 days), so 1582 has 355 days; the labels October 5-14, 1582
// name no day of their own and are read in the Julian calendar (October 5 is
// the same day as October 15). Weekdays are 1 Monday to 7 Sunday.
#pragma once

#include <ctime>

class ZtDate {
public:
    // January 1 of year 1.
    ZtDate();
    ZtDate(int month, int day, int year);
    // month = tm_mon + 1, day = tm_mday, year = tm_year + 1900.
    explicit ZtDate(const struct tm& t);

    // The local date of now.
    static ZtDate today();

    // --- Setting (each keeps the fields and the day number in agreement)

    // Stores the fields as given (no validity test: see isValid) with their
    // day number, and returns a copy.
    ZtDate set(int month, int day, int year);
    ZtDate& setDayNumber(long n);
    // The date n days after December 31 of the year before.
    ZtDate& setDayOfYear(int n, int year);
    // The first Sunday of April, the last Sunday of October.
    ZtDate& setDaylightSavingStart(int year);
    ZtDate& setDaylightSavingStart(const ZtDate& ofYear) { return setDaylightSavingStart(ofYear.year_); }
    ZtDate& setDaylightSavingEnd(int year);
    ZtDate& setDaylightSavingEnd(const ZtDate& ofYear) { return setDaylightSavingEnd(ofYear.year_); }
    // Easter Sunday by the Gregorian computus.
    ZtDate& setEaster(int year);
    ZtDate& setEaster(const ZtDate& ofYear) { return setEaster(ofYear.year_); }

    // --- Calendar rules

    // The usual length (31, 28 or 29, 31, ...); 0 for a month outside 1-12.
    static int daysInMonth(int month, int year);
    // As daysInMonth, but 21 for October 1582.
    static int monthLength(int month, int year);
    static int daysInYear(int year);  // 365, 366, or 355 for 1582
    // Divisible by 4, and from 1582 on not a century year unless divisible
    // by 400.
    static bool isLeapYear(int year);
    static bool isCenturyLeap(int year);  // year % 100 != 0 || year % 400 == 0
    // A date of the calendar: year and day above 0, month 1-12, the day
    // within the month, and in October 1582 not one of the days 5-14.
    static bool isValid(int month, int day, int year);
    static int weeksInYear(int year);  // weekOfYear of December 31
    static long dayNumberOf(int month, int day, int year);

    int daysInMonth() const { return daysInMonth(month_, year_); }
    int monthLength() const { return monthLength(month_, year_); }
    int daysInYear() const { return daysInYear(year_); }
    bool isLeapYear() const { return isLeapYear(year_); }
    bool isValid() const { return isValid(month_, day_, year_); }

    // --- Queries

    int month() const { return month_; }
    int day() const { return day_; }
    int year() const { return year_; }
    long dayNumber() const { return dayNumber_; }
    int dayOfYear() const;                  // 1 for January 1
    int weekday() const;                    // 1 Monday .. 7 Sunday
    // Weeks start on Monday; the week holding the 1st is week 1.
    int weekOfMonth() const;
    // dayOfYear / 7 + 1: days 1-6 are week 1, day 7 begins week 2.
    int weekOfYear() const;
    // Whole years from other to this date.
    int yearsSince(const ZtDate& other) const;
    // 0 the day, 1 the month (each its low byte), 2 the year minus 108;
    // -1 for anything else.
    int part(int which) const;
    // The eighth of the synodic month, 0-7.
    int moonPhase() const;
    // From the first Sunday of April to the last Sunday of October, both
    // days included.
    bool isDaylightSaving() const;

    // --- Arithmetic (in days unless named)

    ZtDate plusWeeks(int n) const;
    // The same month and day n years on; February 29 becomes February 28
    // in a common year.
    ZtDate plusYears(int n) const;
    // The month moves by n. A day past the new month's end runs on into the
    // month after it when n >= 0 (January 31 + 1 gives March 3 in a common
    // year) and is mirrored back from the month's end when n < 0 (March 31
    // - 1 gives February 25).
    ZtDate plusMonths(int n) const;

    ZtDate& operator+=(long n) { return setDayNumber(add(dayNumber_, n)); }
    ZtDate& operator-=(long n) { return setDayNumber(add(dayNumber_, -clampDays(n))); }
    ZtDate& operator++() { return *this += 1; }
    ZtDate& operator--() { return *this -= 1; }
    ZtDate operator++(int) { ZtDate old = *this; ++*this; return old; }
    ZtDate operator--(int) { ZtDate old = *this; --*this; return old; }
    ZtDate operator+(long n) const { ZtDate d = *this; return d += n; }
    ZtDate operator-(long n) const { ZtDate d = *this; return d -= n; }
    long operator-(const ZtDate& other) const { return dayNumber_ - other.dayNumber_; }

    bool operator==(const ZtDate& o) const { return dayNumber_ == o.dayNumber_; }
    bool operator!=(const ZtDate& o) const { return dayNumber_ != o.dayNumber_; }
    bool operator<(const ZtDate& o) const { return dayNumber_ < o.dayNumber_; }
    bool operator<=(const ZtDate& o) const { return dayNumber_ <= o.dayNumber_; }
    bool operator>(const ZtDate& o) const { return dayNumber_ > o.dayNumber_; }
    bool operator>=(const ZtDate& o) const { return dayNumber_ >= o.dayNumber_; }

    // Day numbers are kept within +-kMaxDays so that every one of them has
    // a year that fits an int; arithmetic beyond stops there.
    static constexpr long kMaxDays = 365L * (1L << 30);

private:
    static long clampDays(long n);
    static long add(long a, long b);
    void computeDayNumber();

    int month_;        // 1-12
    int day_;          // 1-31
    int year_;         // from 1
    long dayNumber_;   // 1 for January 1 of year 1
};

// The local time of now.
void ZtLocalTimeNow(struct tm* out);
