#include "base/ZtLastResort.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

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

}  // namespace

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
