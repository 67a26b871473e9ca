// Arbitrary bytes after the binary sysvar file's header, through the motion
// reader: counts, extra statistics, properties and frame records. Every
// input must end in a motion or a message, never a crash, a hang or an
// allocation sized by a count the bytes do not back; what was read must
// write out and read back.
#include "fuzz/support/SysVarFuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vfuzz::checkSysVarFile("Zelk System Variable File Binary\nv1.00\n", bytes);
    return 0;
}
