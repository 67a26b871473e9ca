// ZtByteBuffer: a plain block of bytes that grows to exactly the size asked
// for. The font code appends decoded lines to one; it can also hold a whole
// file read in one piece and write itself back.
#pragma once

#include <cstddef>

class ZtByteBuffer {
public:
    char* begin = nullptr;  // the bytes are begin up to end; both null when empty
    char* end = nullptr;

    ZtByteBuffer() = default;
    ~ZtByteBuffer();
    ZtByteBuffer(const ZtByteBuffer&) = delete;
    ZtByteBuffer& operator=(const ZtByteBuffer&) = delete;

    size_t size() const { return static_cast<size_t>(end - begin); }

    // Makes room for n bytes at position, which lies in begin..end (null for
    // an empty buffer): the block becomes the bytes before position plus n
    // new ones, and position moves to the same offset in it, where the
    // caller writes the n bytes. Bytes after position are not kept, so
    // callers pass end to append.
    void extend(char*& position, unsigned n);

    // Reads the whole file into the buffer, replacing what it held. Failures
    // go to the global error state (the readability check's messages, "Unable
    // to open file." or "Unable to read file.") and leave the buffer as it
    // was.
    bool loadFile(const char* path);
    // Writes the bytes to the file, never losing the file already there on a
    // failure: the writability check's messages, "Unable to create file." or
    // "Unable to write file." go to the global error state.
    bool saveFile(const char* path) const;

private:
    // Frees the block and makes the buffer the given one.
    void adopt(char* block, size_t n);
};
