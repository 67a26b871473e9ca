// ZtChunkBuffer: accumulates text of any length, character by character, in
// fixed 1024-byte chunks that are never reallocated; the whole text is taken
// out at the end as one ZtStr.
#pragma once

#include "base/ZtStr.h"

#include <cstdint>

class ZtChunkBuffer {
public:
    static const int kChunkSize = 1024;

    ZtChunkBuffer();
    ~ZtChunkBuffer();
    ZtChunkBuffer(const ZtChunkBuffer&) = delete;
    ZtChunkBuffer& operator=(const ZtChunkBuffer&) = delete;

    void put(char c) {
        if (pos_ == end_) addChunk();
        *pos_++ = c;
    }
    int64_t length() const;
    // Copies the text to dst, without a terminator.
    void copyTo(char* dst) const;
    ZtStr toStr() const;
    int chunkCount() const;

private:
    struct Chunk {
        char text[kChunkSize];
        Chunk* next = nullptr;
    };
    void addChunk();

    char* pos_;     // write position in the last chunk
    char* end_;     // end of the last chunk's text area
    Chunk* first_;
    Chunk* last_;
};
