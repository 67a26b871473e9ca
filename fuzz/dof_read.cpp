// Arbitrary bytes through the DOF reader from a stream (without include
// loading): every input must end in a document or messages, never a crash, a
// huge allocation or a hang. A document that was read must write out, read
// back, and from then on write the same text.
#include "bodymap/ZaMapping.h"
#include "fuzz/support/DofFuzz.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZaMapping doc;
    vfuzz::readDofChecked(std::string(reinterpret_cast<const char*>(data), size), doc);
    return 0;
}
