// Arbitrary bytes through the motion reader as a sysvar file: as they are
// (the header decides the form) and after the text form's header. Every
// input must end in a motion or a message, never a crash, a hang or an
// allocation sized by a count the bytes do not back; what was read must
// write out and read back, and a file by its path must read the same.
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/SysVarFuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vfuzz::checkSysVarFile("", bytes, true);
    vfuzz::checkSysVarFile("Zelk System Variable File\nv1.00\n", bytes);
    return 0;
}
