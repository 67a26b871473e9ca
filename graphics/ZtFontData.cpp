/*
 * Picks one table out of the embedded faces by style and spacing, and decodes it into the caller's
 * buffer.
 */
#include "graphics/ZtFontData.h"

#include "base/ZtErrorState.h"
#include "graphics/ZgEmbeddedFile.h"

const char* const* ZgEmbeddedFontTable(int style, bool monospaced) {
    if (style < 0 || style > 3)
        return nullptr;
    // Monospaced bold italic gives 4 + 3 = 7; an index past the generated count yields null.
    int index = (monospaced ? 4 : 0) + style;
    return index < ZgEmbeddedFontTableCount ? ZgEmbeddedFontTables[index] : nullptr;
}

bool ZtFontData(int style, bool monospaced, ZtByteBuffer& bytes) {
    char* start = bytes.begin;
    bytes.extend(start, 0);  // empty
    const char* const* table = ZgEmbeddedFontTable(style, monospaced);
    if (!table) {
        ZtError("No embedded font for style %d.", style);
        return false;
    }
    ZtStr name;
    return ZtDecodeEmbeddedFile(name, bytes, table);
}
