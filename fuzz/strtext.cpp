// Feeds arbitrary text through the string operations that readers apply to
// file contents: line and word reading, tokens, word wrap, dedent, natural
// order and the numeric conversions. Any crash, hang or sanitizer report is
// a fault.
#include "base/ZtStr.h"
#include "base/ZtStrText.h"
#include "base/ZtStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // ZtStr texts hold no zero bytes: the input stops at the first one.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    const ZtStr all(text.c_str());

    ZtISStream lines(text.c_str());
    ZtStr line;
    for (line.getLine(lines); !line.isNull(); line.getLine(lines)) {
        ZtStr rest(line);
        for (ZtStr token = rest.popToken(" \t,"); !token.isNull(); token = rest.popToken(" \t,")) {
            int i;
            double d;
            bool b;
            token.toInt(&i);
            token.toHex(&i);
            token.toDouble(&d, true);
            token.toBool(&b);
            ZtIncrementSuffix(token);
            ZtStrNaturalCompare(token, line);
        }
    }

    ZtISStream words(text.c_str());
    ZtStr word;
    while (words >> word) word.replaceAll("a", "aa");

    ZtStr wrapped = ZtStr::wordWrap(all, 1 + static_cast<int>(size % 40), 8);
    ZtStr copy(all);
    copy.dedent();
    ZtSplitLines(all);
    copy = all;
    copy.stripLeading().stripTrailing().removeWhiteSpace();
    return 0;
}
