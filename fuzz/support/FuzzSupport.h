// Helpers shared by the fuzz targets: the input as text, a private scratch
// directory for the readers that open files by path, and the stop for a
// broken invariant that a target checks itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vfuzz {

// The input up to its first zero byte: ZtStr texts hold none.
std::string textUpToZero(const uint8_t* data, size_t size);

// A directory of this process under $TMPDIR (or /tmp), made on first use and
// removed with its files when the process exits normally.
const std::string& scratchDir();

// Writes the bytes to a file in the scratch directory (replacing it) and
// returns its path. A failed write stops the program: that is no finding.
std::string writeScratchFile(const std::string& name, const void* data, size_t size);
std::string writeScratchFile(const std::string& name, const std::string& bytes);

// Writes the bytes to path through the compressed-file stream (through its
// command for a compression extension); a failure stops the program.
void writeCompressed(const std::string& path, const std::string& bytes);

// Cuts the file at path short: it keeps at least its first 10 bytes (a gzip
// header) and loses at least its last one, at a point picked by seed. False
// when the file is too short to cut.
bool cutFile(const std::string& path, size_t seed);

// Removes a file of the scratch directory when it exists.
void removeScratchFile(const std::string& name);

// Splits the text at lines "@@" into the files of the given names in the
// scratch directory, in order; the last name takes the rest of the text and
// a name without a part of its own is removed.
void writeScratchFiles(const std::string& text, const char* const* names, size_t count);

// Inputs up to this size are also written out and read back, and read again
// by path where a target does both; larger ones only go through the stream
// reader, which keeps each run within its time limit.
const size_t kRoundTripLimit = 65536;

// Prints what went wrong and aborts, so that the fuzzer keeps the input.
[[noreturn]] void fail(const char* what);

}  // namespace vfuzz
