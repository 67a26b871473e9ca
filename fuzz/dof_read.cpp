// Arbitrary bytes through the DOF reader (without include loading), and a
// document that was read written and read again: every input must end in a
// document or messages, never a crash, a huge allocation or a hang.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "bodymap/ZaMapping.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ZtISStream in(text.c_str());
    ZaMapping doc;
    doc.read(in, false);
    if (!ZtGlobalErrorState.isError()) {
        ZtOSStream os;
        doc.write(os);
        const ZtStr written = os.str();
        ZtISStream again(written.chars());
        ZaMapping back;
        back.read(again, false);
    }
    ZtGlobalErrorState.clear();
    return 0;
}
