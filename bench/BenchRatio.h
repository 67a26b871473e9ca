// Timing a subject against a baseline in one benchmark: each iteration runs
// both, in alternating order, and the benchmark reports the median time of
// each and the ratio of the medians. The times are the thread's CPU time, so
// that the time slices other processes take on a busy machine do not count;
// their load on caches and memory falls on both runs alike.
#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Seconds of CPU time the calling thread has used.
inline double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Pages the calling thread has touched for the first time so far.
inline long minorFaults() {
    struct rusage use;
    getrusage(RUSAGE_THREAD, &use);
    return use.ru_minflt;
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

// Several subjects side by side: each iteration runs every subject once,
// starting with a different one each time, and the benchmark reports the
// median CPU time of each as <name>_ms and, for every subject after the
// first, ratio_<name> = first / that subject. The benchmark's own time is
// the first subject's (register it with UseManualTime()). A subject whose
// work runs in another process gives its time through seconds(), called
// after each run.
struct Subject {
    std::string name;
    std::function<void()> run;
    std::function<double()> seconds = nullptr;
};

// The CPU times of each subject, one per round: each round runs every
// subject once, starting with a different one each time. The benchmark's
// own time is the first subject's.
inline std::vector<std::vector<double>> runRounds(benchmark::State& state,
                                                  const std::vector<Subject>& subjects) {
    std::vector<std::vector<double>> times(subjects.size());
    size_t first = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < subjects.size(); ++k) {
            const size_t i = (first + k) % subjects.size();
            const double t0 = threadSeconds();
            subjects[i].run();
            const double t = threadSeconds() - t0;
            times[i].push_back(subjects[i].seconds ? subjects[i].seconds() : t);
        }
        state.SetIterationTime(times[0].back());
        first = (first + 1) % subjects.size();
    }
    return times;
}

inline void runSideBySide(benchmark::State& state, const std::vector<Subject>& subjects) {
    const std::vector<std::vector<double>> times = runRounds(state, subjects);
    const double lead = median(times[0]);
    for (size_t i = 0; i < subjects.size(); ++i) {
        const double m = median(times[i]);
        state.counters[subjects[i].name + "_ms"] = m * 1e3;
        if (i > 0)
            state.counters["ratio_" + subjects[i].name] = m > 0 ? lead / m : 0;
    }
}

// The ratio of the median times of a and b (rounds of runRounds) as
// <name>, the smallest and largest ratio of one round's times as
// <name>_lo and <name>_hi, and the ratio of the shortest times as
// <name>_min: on a loaded machine the shortest run of each is the one the
// other processes disturbed least.
inline void ratioCounters(benchmark::State& state, const std::string& name,
                          const std::vector<double>& a, const std::vector<double>& b) {
    const double mb = median(b);
    state.counters[name] = mb > 0 ? median(a) / mb : 0;
    double lo = 0, hi = 0;
    for (size_t r = 0; r < a.size() && r < b.size(); ++r) {
        const double q = b[r] > 0 ? a[r] / b[r] : 0;
        lo = r == 0 ? q : std::min(lo, q);
        hi = r == 0 ? q : std::max(hi, q);
    }
    state.counters[name + "_lo"] = lo;
    state.counters[name + "_hi"] = hi;
    if (!a.empty() && !b.empty()) {
        const double fastestB = *std::min_element(b.begin(), b.end());
        state.counters[name + "_min"] =
            fastestB > 0 ? *std::min_element(a.begin(), a.end()) / fastestB : 0;
    }
}

// Makes the allocator keep freed memory for the next allocation: no block
// is mapped on its own (so none is unmapped when it is freed) and the heap
// is never trimmed. A subject run many times then reuses the pages of its
// previous run instead of faulting fresh ones in, whatever its block sizes:
// otherwise glibc's sliding thresholds return some sizes to the system and
// keep others, and on a virtual machine, where a page fault costs about as
// much as reading a hundred bytes of text, that choice and not the
// subject's work decides the figure. Call it before anything is timed; it
// holds for every subject of the program alike.
inline void keepFreedMemory() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

// What one run of a subject costs in memory, measured in a child process
// so that nothing the benchmark keeps counts: the child first returns the
// heap's free pages to the system, then runs the subject once.
struct MemoryUse {
    double peakMB = 0;  // peak resident memory beyond what was resident before
    double faults = 0;  // minor page faults: pages touched for the first time
};

inline long long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::atoll(line.c_str() + n);
    return 0;
}

template <class Run>
MemoryUse memoryUseOf(Run run) {
    int fds[2];
    MemoryUse use;
    if (pipe(fds) != 0)
        return use;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        malloc_trim(0);
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";  // the peak starts again from the current size
        }
        const long long before = statusKb("VmRSS:");
        struct rusage u0, u1;
        getrusage(RUSAGE_SELF, &u0);
        run();
        getrusage(RUSAGE_SELF, &u1);
        MemoryUse child;
        child.peakMB = static_cast<double>(statusKb("VmHWM:") - before) / 1024.0;
        child.faults = static_cast<double>(u1.ru_minflt - u0.ru_minflt);
        ssize_t written = write(fds[1], &child, sizeof child);
        _exit(written == static_cast<ssize_t>(sizeof child) ? 0 : 1);
    }
    close(fds[1]);
    if (pid > 0) {
        if (read(fds[0], &use, sizeof use) != static_cast<ssize_t>(sizeof use))
            use = MemoryUse();
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return use;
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
