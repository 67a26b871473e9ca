// Timing a subject against a baseline in one benchmark: each iteration runs
// both, in alternating order, and the benchmark reports the median time of
// each and the ratio of the medians. The times are the thread's CPU time, so
// that the time slices other processes take on a busy machine do not count;
// their load on caches and memory falls on both runs alike.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

namespace bench {

// Seconds of CPU time the calling thread has used.
inline double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// prepare() runs untimed before each subject run (a fresh copy of an input,
// say); subject() and baseline() are timed. Counters: subject_ms,
// baseline_ms (medians) and ratio = subject / baseline. The benchmark's own
// time is the subject's (register it with UseManualTime()).
template <class Prepare, class Subject, class Baseline>
void runAgainstBaseline(benchmark::State& state, Prepare prepare, Subject subject,
                        Baseline baseline) {
    std::vector<double> subjectTimes, baselineTimes;
    bool subjectFirst = false;
    for (auto _ : state) {
        subjectFirst = !subjectFirst;
        double ts = 0, tb = 0;
        for (int pass = 0; pass < 2; ++pass) {
            if ((pass == 0) == subjectFirst) {
                prepare();
                const double t0 = threadSeconds();
                subject();
                ts = threadSeconds() - t0;
            } else {
                const double t0 = threadSeconds();
                baseline();
                tb = threadSeconds() - t0;
            }
        }
        subjectTimes.push_back(ts);
        baselineTimes.push_back(tb);
        state.SetIterationTime(ts);
    }
    const double s = median(subjectTimes), b = median(baselineTimes);
    state.counters["subject_ms"] = s * 1e3;
    state.counters["baseline_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? s / b : 0;
}

template <class Subject, class Baseline>
void runAgainstBaseline(benchmark::State& state, Subject subject, Baseline baseline) {
    runAgainstBaseline(state, [] {}, subject, baseline);
}

inline bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The plain reading of a text of numbers: split at white space and convert
// every token in place with strtod (a token that is not a number converts
// as far as it goes). The text must be zero-terminated at end. Returns the
// sum, so that nothing is optimised away.
inline double tokeniseAndStrtod(const char* p, const char* end) {
    double sum = 0;
    while (p < end) {
        while (p < end && isBlank(*p))
            ++p;
        const char* start = p;
        while (p < end && !isBlank(*p))
            ++p;
        if (p == start)
            break;
        sum += std::strtod(start, nullptr);
    }
    return sum;
}

}  // namespace bench
