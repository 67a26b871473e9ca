#include "base/ZtLastResort.h"

#include "base/ZtStandingFence.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZT_LAST_RESORT_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_LAST_RESORT_SANITIZER 1
#endif
#endif
#ifdef ZT_LAST_RESORT_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

std::atomic<ZtLastResortHandler> lastResort{nullptr};
std::atomic<void*> reserve{nullptr};
std::atomic<bool> ran{false};
std::terminate_handler runtimeTerminate = nullptr;

void freeReserve() {
    if (void* kept = reserve.exchange(nullptr))
        std::free(kept);
}

// A std::bad_alloc that nothing caught is memory refused with nothing to
// refuse it; any other exception is not the last resort's business.
void onTerminate() {
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            ZtRunLastResort();
        } catch (...) {}
    }
    if (runtimeTerminate)
        runtimeTerminate();
    std::abort();
}

// The fatal signals and what they did before the last resort took them.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction before[sizeof kFatalSignals / sizeof kFatalSignals[0]];

void onFatalSignal(int sig, siginfo_t* info, void*) {
    // What the signal did before comes back first: a fault in the last
    // resort itself, or the same signal raised again, goes there.
    for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        if (kFatalSignals[i] == sig)
            ::sigaction(sig, &before[i], nullptr);
    ::alarm(kLastResortSignalSeconds);
    ZtRunLastResort();
    ::alarm(0);
    // A fault returns to its instruction, which faults again into what was
    // put back; a signal sent or raised (abort's) is raised again.
    if (!info || info->si_code <= 0)
        ::raise(sig);
}

#ifdef ZT_LAST_RESORT_SANITIZER
// A sanitizer ends the program on memory its own bookkeeping is refused
// (the quarantine of freed blocks takes memory to free one): the last
// resort runs first, the data limit put back, since every block it frees
// then takes more.
void onSanitizerDeath() {
    ZtStandingFence::release();
    ZtRunLastResort();
}
#endif

}  // namespace

void ZtRunLastResortOnFatalSignals() {
#ifdef ZT_LAST_RESORT_SANITIZER
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // The faults can come from a stack that ran out: the handler runs on
    // the same one, as before; nothing more is asked of it.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        ::sigaction(kFatalSignals[i], &action, &before[i]);
}

void ZtSetLastResort(ZtLastResortHandler handler, size_t reserveBytes) {
    static const bool installed = [] {
        runtimeTerminate = std::set_terminate(onTerminate);
        return true;
    }();
    (void)installed;
    freeReserve();
    if (handler && reserveBytes > 0) {
        void* kept = std::malloc(reserveBytes);
        if (kept)
            std::memset(kept, 1, reserveBytes);
        reserve = kept;
    }
    lastResort = handler;
}

void ZtRunLastResort() {
    if (ran.exchange(true))
        return;
    freeReserve();
    if (const ZtLastResortHandler handler = lastResort.load())
        handler();
}
