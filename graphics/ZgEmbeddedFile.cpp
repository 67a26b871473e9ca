/*
 * Turns a null-terminated table of uuencoded text lines back into bytes, in memory or as a file on
 * disk. ZtDecodeEmbeddedFile takes the name from the first line, sizes the buffer in one pass over
 * the body lines and fills it in a second through ZtUudecodeLine. ZtExtractEmbeddedFile builds on
 * it: it decodes, refuses an existing target, prepares the directory, writes the bytes under the
 * header's name and, for gzip data on request, unpacks them from the buffer still in memory. No
 * state is kept here between calls; a failure gives false.
 */
#include "graphics/ZgEmbeddedFile.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtSafeFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// The 6-bit value of a uuencode character.
unsigned sixBits(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - 32) & 63; }

// The byte count a body line announces, at most ZgUuLineMaxBytes.
int lineCount(const char* line) {
    if (!line || !*line)
        return 0;
    int n = static_cast<int>(sixBits(*line));
    // The mask leaves 0..63, so "M" (77 - 32) gives 45, while "_" (95 - 32 = 63) is cut to 45 to
    // stay inside a caller's 45-byte buffer.
    return n > ZgUuLineMaxBytes ? ZgUuLineMaxBytes : n;
}

// The third word of the header line (the words are separated by white
// space); null when the line has fewer words.
ZtStr headerName(const char* header) {
    const char* p = header;
    for (int word = 0; word < 3; ++word) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p)
            return ZtStr();
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (word == 2)
            return ZtStr(start, static_cast<int>(p - start));
    }
    return ZtStr();
}

bool hasSuffix(const ZtStr& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    // The length is compared first; otherwise a string shorter than the suffix would make the
    // pointer start before its first character.
    return static_cast<size_t>(s.length()) >= n &&
           std::strcmp(s.chars() + s.length() - n, suffix) == 0;
}

// Writes n bytes to path through the safe writer; false with
// "Couldn't create <path>" and the system's reason.
bool writeWhole(const char* path, const char* bytes, size_t n) {
    ZtSafeFileWriter writer;
    if (!writer.open(path) || !writer.write(bytes, n) || !writer.commit()) {
        // The writer's own reason goes in ahead of the general message that names the path.
        if (!writer.failure().isNull())
            ZtAddError(writer.failure());
        ZtError("Couldn't create %s", path);
        return false;
    }
    return true;
}

// Unpacks gzip data in memory; false unless it is whole, valid gzip data
// (truncated data ends in Z_BUF_ERROR).
bool gunzip(const char* bytes, size_t n, std::vector<char>& out) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    z.avail_in = n > UINT_MAX ? UINT_MAX : static_cast<uInt>(n);
    char chunk[65536];
    int status = Z_OK;
    // The input is handed over at once, so each turn just offers a fresh 64 KB of output room, and
    // any status but Z_OK ends the loop.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

}  // namespace

int ZtUudecodeLine(const char* line, unsigned char* out) {
    int n = lineCount(line);
    // With a count of 0 the line may be null or empty, so p stays where it is and is not read.
    const char* p = line + (n > 0 ? 1 : 0);
    // A character past the end of a short line reads as 0; p never passes
    // the terminator.
    auto next = [&p]() -> unsigned {
        if (!*p)
            return 0;
        return sixBits(*p++);
    };
    int written = 0;
    while (written < n) {
        unsigned c0 = next(), c1 = next(), c2 = next(), c3 = next();
        // The characters "0V%T" give 16, 54, 5 and 52, which join to 67, 97 and 116, the bytes of
        // "Cat"; the casts drop the bits above the low eight.
        unsigned char group[3] = {static_cast<unsigned char>(c0 << 2 | c1 >> 4),
                                  static_cast<unsigned char>(c1 << 4 | c2 >> 2),
                                  static_cast<unsigned char>(c2 << 6 | c3)};
        // A count that is no multiple of 3 drops the surplus of the last group: 4 bytes take two
        // groups, written as 3 and 1.
        for (int k = 0; k < 3 && written < n; ++k)
            out[written++] = group[k];
    }
    return written;
}

bool ZtDecodeEmbeddedFile(ZtStr& name, ZtByteBuffer& bytes, const char* const* table) {
    if (!table || !table[0]) {
        ZtError("The embedded file has no header line.");
        return false;
    }
    name = headerName(table[0]);

    // One allocation for the whole file: the counts first, then the bytes.
    size_t total = 0;
    // Without the test "end" would pass for data: "e" is 101 - 32 = 69, masked to 5 bytes. The
    // second loop must skip the same lines, or the bytes written would not match the room
    // reserved.
    for (const char* const* line = table + 1; *line; ++line)
        if (std::strcmp(*line, "end") != 0)
            total += static_cast<size_t>(lineCount(*line));
    char* at = bytes.end;
    bytes.extend(at, static_cast<unsigned>(total));
    for (const char* const* line = table + 1; *line; ++line)
        if (std::strcmp(*line, "end") != 0)
            at += ZtUudecodeLine(*line, reinterpret_cast<unsigned char*>(at));
    return true;
}

bool ZtExtractEmbeddedFile(const char* const* table, bool decompress) {
    ZtStr name;
    ZtByteBuffer bytes;
    if (!ZtDecodeEmbeddedFile(name, bytes, table))
        return false;
    if (name.isNull() || name.length() == 0) {
        ZtError("The embedded file names no file.");
        return false;
    }
    // The length test keeps a name that is just ".gz" from leaving an empty target.
    const bool compressed = name.length() > 3 && hasSuffix(name, ".gz");
    ZtStr target = name;
    if (compressed)
        target = ZtStr(name.chars(), static_cast<int>(name.length() - 3));
    else if (hasSuffix(name, ".Z"))
        target = ZtStr(name.chars(), static_cast<int>(name.length() - 2));

    // The unpacked name is tested, so a file left by an earlier unpacking stops the extraction
    // before anything is written.
    if (ZtFileExists(target.chars())) {
        ZtCheckReadable(target.chars());
        return false;
    }

    ZtStr dir = ZtDirName(target.chars());
    if (!dir.isNull() && dir.length() > 0 && dir != ".") {
        if (ZtFileExists(dir.chars())) {
            if (!ZtIsDirectory(dir.chars())) {
                ZtError("File %s is in the way.", dir.chars());
                return false;
            }
            if (access(dir.chars(), X_OK) != 0) {
                ZtError("Insufficient privileges to write to %s.", dir.chars());
                return false;
            }
        } else if (!ZtMakeDirectories(dir)) {
            ZtError("Unable to create %s.", dir.chars());
            return false;
        }
    }

    if (!ZtCheckWritable(name.chars()))
        return false;
    if (!writeWhole(name.chars(), bytes.begin, bytes.size()))
        return false;
    if (!ZtCheckReadable(name.chars()))
        return false;

    if (compressed && decompress) {
        std::vector<char> unpacked;
        // The target is written only once the whole data has unpacked, and the packed file is
        // removed only after that, so a failure leaves the packed file in place.
        if (!gunzip(bytes.begin, bytes.size(), unpacked) ||
            !writeWhole(target.chars(), unpacked.data(), unpacked.size())) {
            ZtError("Unable to decompress %s.", name.chars());
            return false;
        }
        ZtRemoveFile(name.chars());
        struct stat st {};
        // The mask strips the file type from st_mode and keeps the permission bits; a file of mode
        // 0600 becomes 0644. A failure here still counts as a successful extraction.
        if (stat(target.chars(), &st) != 0 ||
            chmod(target.chars(), (st.st_mode & 07777) | S_IRUSR | S_IRGRP | S_IROTH) != 0)
            ZtWarning("Unable to change file permissions.");
    }
    return true;
}
