// The machine's load while a benchmark runs, reported beside its figures:
// ratios measured on a busy machine are read with it.
#pragma once

#include <fstream>

namespace bench {

// The load average over the last minute (/proc/loadavg); 0 when unknown.
inline double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

}  // namespace bench
