// The memory the editor needs to start, checked against the room a memory
// control group's limit leaves before anything opens the display: in a
// container whose limit cannot hold the start, the kernel would end the
// editor with SIGKILL, which nothing in it can catch, before a word was
// said. Not a check of the machine's memory: without a group's limit
// nothing changes.
#pragma once

#include <cstdint>

class ZtErrorState;

// Under AddressSanitizer every allocation carries its redzones and its
// shadow, and what is freed waits in quarantine: the start takes more.
#if defined(__SANITIZE_ADDRESS__)
#define VARKO_STARTUP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARKO_STARTUP_ASAN 1
#endif
#endif

// The room a memory group must leave as the editor checks it (first thing
// once the command line is read) for the editor to start: its window built
// and drawn, the start-up heap made ready (StartupHeap.h), the OpenGL
// driver loaded, and the example files read. Measured in groups of rising
// limits a megabyte apart, each four times or more, on 8 cores (Mesa's
// llvmpipe starts a thread a core): the release build was ended by the
// kernel in groups of 56 MB and came up in groups of 57 MB, bare or on the
// examples, having charged 1.5 to 1.8 MB to the group when it checked, so
// 55.3 MB were needed; the sanitizer build, whose runtime has charged 38 MB
// by then, was ended in groups of 155 MB (156 MB on the examples) and came
// up in groups of 157 MB: 119 MB were needed. Each figure holds a little
// more.
#ifdef VARKO_STARTUP_ASAN
inline constexpr uint64_t kStartupMemoryBytes = uint64_t(120) << 20;
#else
inline constexpr uint64_t kStartupMemoryBytes = uint64_t(56) << 20;
#endif

// Whether a memory group that leaves groupRoom bytes (ZtControlGroupRoom;
// UINT64_MAX for no limit) holds the editor's start. False, with on es:
//   "The memory group's limit leaves too little memory to start: <size>
//    are left, and the editor needs about <size> to start."
bool startupMemoryFits(uint64_t groupRoom, ZtErrorState& es);
