/*
 * Keeps a linked list of chunks in which every chunk but the last is full, so the length and the
 * copy need only the write position in the last one.
 */
#include "base/ZtChunkBuffer.h"

#include <cstring>

ZtChunkBuffer::ZtChunkBuffer() : first_(new Chunk), last_(first_) {
    pos_ = first_->text;
    end_ = first_->text + kChunkSize;
}

ZtChunkBuffer::~ZtChunkBuffer() {
    while (first_) {
        Chunk* next = first_->next;
        delete first_;
        first_ = next;
    }
}

void ZtChunkBuffer::addChunk() {
    Chunk* c = new Chunk;
    last_->next = c;
    last_ = c;
    pos_ = c->text;
    end_ = c->text + kChunkSize;
}

int ZtChunkBuffer::chunkCount() const {
    int n = 0;
    for (const Chunk* c = first_; c; c = c->next) ++n;
    return n;
}

// A full last chunk gets no successor until the next put: 1024 characters give 0 * 1024 + 1024,
// and 1025 give 1 * 1024 + 1.
int64_t ZtChunkBuffer::length() const {
    return static_cast<int64_t>(chunkCount() - 1) * kChunkSize + (pos_ - last_->text);
}

void ZtChunkBuffer::copyTo(char* dst) const {
    for (const Chunk* c = first_; c != last_; c = c->next, dst += kChunkSize)
        std::memcpy(dst, c->text, kChunkSize);
    std::memcpy(dst, last_->text, static_cast<size_t>(pos_ - last_->text));
}

ZtStr ZtChunkBuffer::toStr() const {
    ZtStr s;
    copyTo(s.startFill(length()));
    return s;
}
