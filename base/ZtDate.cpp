#include "base/ZtDate.h"

#include <cstdint>

namespace {

// The daylight-saving period: from the first start weekday of the start
// month to the last end weekday of the end month.
const int kDstStartMonth = 4;
const int kDstStartWeekday = 7;
const int kDstEndMonth = 10;
const int kDstEndWeekday = 7;

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The calendar reform: Thursday, October 4, 1582 (day number 577737) was
// followed by Friday, October 15, 1582.
const int kReformYear = 1582;
const int kReformMonth = 10;
const int kLastJulianLabel = 4;   // October 4
const int kFirstGregorianLabel = 15;
const int kSkippedLabels = kFirstGregorianLabel - kLastJulianLabel - 1;

long floorDiv(long a, long b) {
    long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long floorMod(long a, long b) { return a - floorDiv(a, b) * b; }

// Days before January 1 of the year: Julian up to 1582, Gregorian after
// (its proleptic ordinal is two behind the Julian count there).
long daysBeforeYear(long year) {
    long y1 = year - 1;
    if (year <= kReformYear)
        return 365 * y1 + floorDiv(y1, 4);
    return 365 * y1 + y1 / 4 - y1 / 100 + y1 / 400 + 2;
}

int clampYear(long year) {
    const long limit = 1L << 30;
    return static_cast<int>(year < -limit ? -limit : year > limit ? limit : year);
}

}  // namespace

// --- Construction

ZtDate::ZtDate() : month_(1), day_(1), year_(1), dayNumber_(1) {}

ZtDate::ZtDate(int month, int day, int year) : month_(1), day_(1), year_(1), dayNumber_(1) {
    set(month, day, year);
}

ZtDate::ZtDate(const struct tm& t) : ZtDate(t.tm_mon + 1, t.tm_mday, t.tm_year + 1900) {}

ZtDate ZtDate::today() {
    struct tm now;
    ZtLocalTimeNow(&now);
    return ZtDate(now);
}

void ZtLocalTimeNow(struct tm* out) {
    time_t t = time(nullptr);
    localtime_r(&t, out);
}

// --- Calendar rules

bool ZtDate::isCenturyLeap(int year) { return year % 100 != 0 || year % 400 == 0; }

bool ZtDate::isLeapYear(int year) {
    if (year % 4 != 0)
        return false;
    return year < kReformYear || isCenturyLeap(year);
}

int ZtDate::daysInMonth(int month, int year) {
    if (month < 1 || month > 12)
        return 0;
    return kMonthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

int ZtDate::monthLength(int month, int year) {
    if (year == kReformYear && month == kReformMonth)
        return daysInMonth(month, year) - kSkippedLabels;
    return daysInMonth(month, year);
}

int ZtDate::daysInYear(int year) {
    if (year == kReformYear)
        return 365 - kSkippedLabels;
    return isLeapYear(year) ? 366 : 365;
}

bool ZtDate::isValid(int month, int day, int year) {
    if (year <= 0 || day <= 0 || month < 1 || month > 12)
        return false;
    if (year == kReformYear && month == kReformMonth && day > kLastJulianLabel &&
        day < kFirstGregorianLabel)
        return false;
    return day <= daysInMonth(month, year);
}

int ZtDate::weeksInYear(int year) { return ZtDate(12, 31, year).weekOfYear(); }

long ZtDate::dayNumberOf(int month, int day, int year) {
    long n = daysBeforeYear(year);
    for (int m = 1; m < month && m <= 12; ++m)
        n += daysInMonth(m, year);
    n += day;
    // The Gregorian labels of 1582 come ten days after their Julian reading.
    if (year == kReformYear &&
        (month > kReformMonth || (month == kReformMonth && day >= kFirstGregorianLabel)))
        n -= kSkippedLabels;
    return n;
}

// --- Setting

void ZtDate::computeDayNumber() { dayNumber_ = dayNumberOf(month_, day_, year_); }

ZtDate ZtDate::set(int month, int day, int year) {
    month_ = month;
    day_ = day;
    year_ = year;
    computeDayNumber();
    return *this;
}

ZtDate& ZtDate::setDayNumber(long n) {
    n = clampDays(n);
    // An estimate from the mean Gregorian year, then exact steps.
    long year = floorDiv((n - 1) * 400, 146097) + 1;
    while (daysBeforeYear(year) >= n)
        --year;
    while (daysBeforeYear(year + 1) < n)
        ++year;
    long b = n - daysBeforeYear(year);
    int month = 1;
    while (month < 12 && b > monthLength(month, static_cast<int>(year))) {
        b -= monthLength(month, static_cast<int>(year));
        ++month;
    }
    if (year == kReformYear && month == kReformMonth && b > kLastJulianLabel)
        b += kSkippedLabels;
    month_ = month;
    day_ = static_cast<int>(b);
    year_ = static_cast<int>(year);
    dayNumber_ = n;
    return *this;
}

ZtDate& ZtDate::setDayOfYear(int n, int year) {
    return setDayNumber(add(dayNumberOf(1, 1, year) - 1, n));
}

ZtDate& ZtDate::setDaylightSavingStart(int year) {
    set(kDstStartMonth, 1, year);
    while (weekday() != kDstStartWeekday)
        ++*this;
    return *this;
}

ZtDate& ZtDate::setDaylightSavingEnd(int year) {
    set(kDstEndMonth, daysInMonth(kDstEndMonth, year), year);
    while (weekday() != kDstEndWeekday)
        --*this;
    return *this;
}

ZtDate& ZtDate::setEaster(int year) {
    // Floored remainders keep every step defined for any year; for years
    // from 1 on they equal the truncating ones of the usual statement.
    long Y = year;
    long C = Y / 100;
    long g = floorMod(Y, 19);
    long h = floorMod(C - (C - (C - 17) / 25) / 3 + 19 * g - Y / 400 + 15, 30);
    long i = h - (h / 28) * (1 - (h / 28) * (29 / (h + 1)) * ((21 - g) / 11));
    long j = floorMod(Y / 400 + Y + Y / 4 + i + 2 - C, 7);
    long l = i - j;
    long month = 3 + (l + 40) / 44;
    long day = l + 28 - 31 * (month / 4);
    set(static_cast<int>(month), static_cast<int>(day), year);
    return *this;
}

// --- Queries

int ZtDate::dayOfYear() const {
    return static_cast<int>(dayNumber_ - dayNumberOf(1, 1, year_) + 1);
}

int ZtDate::weekday() const {
    static const int table[7] = {7, 1, 2, 3, 4, 5, 6};
    return table[(floorMod(dayNumber_, 7) + 5) % 7];
}

int ZtDate::weekOfMonth() const {
    // Counted from the day number of the 1st, so that October 1582, whose
    // labels skip ten days, still has whole weeks.
    ZtDate first(month_, 1, year_);
    long offset = dayNumber_ - first.dayNumber_;
    return static_cast<int>(floorDiv(offset + first.weekday() - 1, 7) + 1);
}

int ZtDate::weekOfYear() const { return dayOfYear() / 7 + 1; }

int ZtDate::yearsSince(const ZtDate& other) const {
    int years = year_ - other.year_;
    if (month_ < other.month_ || (month_ == other.month_ && day_ < other.day_))
        --years;
    return years;
}

int ZtDate::part(int which) const {
    switch (which) {
    case 0: return day_ & 0xff;
    case 1: return month_ & 0xff;
    case 2: return year_ - 108;
    default: return -1;
    }
}

int ZtDate::moonPhase() const {
    int64_t n = dayNumber_;
    return static_cast<int>((n * 9693 / 35780 - 4) & 7);
}

bool ZtDate::isDaylightSaving() const {
    ZtDate start, end;
    start.setDaylightSavingStart(year_);
    end.setDaylightSavingEnd(year_);
    return start <= *this && *this <= end;
}

// --- Arithmetic

long ZtDate::clampDays(long n) { return n < -kMaxDays ? -kMaxDays : n > kMaxDays ? kMaxDays : n; }

long ZtDate::add(long a, long b) { return clampDays(clampDays(a) + clampDays(b)); }

ZtDate ZtDate::plusWeeks(int n) const { return *this + 7L * n; }

ZtDate ZtDate::plusYears(int n) const {
    if (n == 0)
        return *this;
    int year = clampYear(static_cast<long>(year_) + n);
    int day = day_;
    if (month_ == 2 && day == 29 && !isLeapYear(year))
        day = 28;
    // Through the day number, so that a label of the ten skipped days of
    // 1582 comes out as the day it names in the Julian calendar.
    ZtDate d;
    return d.setDayNumber(dayNumberOf(month_, day, year));
}

ZtDate ZtDate::plusMonths(int n) const {
    long m = static_cast<long>(month_) + n;
    long year = year_ + floorDiv(m - 1, 12);
    m = floorMod(m - 1, 12) + 1;
    int y = clampYear(year);
    int month = static_cast<int>(m);
    int day = day_;
    int last = daysInMonth(month, y);
    if (day > last) {
        if (n >= 0) {
            day -= last;
            if (++month > 12) {
                month = 1;
                y = clampYear(static_cast<long>(y) + 1);
            }
        } else {
            day = 2 * last - day;
        }
    }
    ZtDate d;
    return d.setDayNumber(dayNumberOf(month, day, y));
}
