// The checks the sysvar-file targets share: a motion read from the bytes
// (after a header the target puts before them) is written in its own form
// and must read back; the frame-id scan must agree with the ids read.
#pragma once

#include <string>

namespace vfuzz {

// Reads prefix + bytes as a sysvar file and checks what was read; byPath:
// also from a file by its path, which must read the same.
void checkSysVarFile(const std::string& prefix, const std::string& bytes, bool byPath = false);

}  // namespace vfuzz
