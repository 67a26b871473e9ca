// Reads ints and floats from a standard input stream exactly as the
// stream's own operator>> does (the same accepted forms, the same value on
// success, overflow and failure, the same stream state afterwards), but
// straight from the stream buffer: no sentry object, locale facet or string
// per number. The readers of large files (DOF, sysvar text) read through it.
//
// The direct path is taken for a stream in the classic "C" locale that skips
// white space, reads integers in decimal and throws no exceptions, which is
// how every stream of the system is set up; for any other stream each read
// is the stream's operator>>.
#pragma once

#include <istream>

class ZtNumberReader {
public:
    explicit ZtNumberReader(std::istream& is);

    // is >> v; true when the stream has not failed.
    bool read(int& v);
    bool read(float& v);

    std::istream& stream() { return is_; }

private:
    // The sentry's work: the stream must be good, its tie is flushed and
    // white space skipped; *first is the next character. False (failbit and
    // perhaps eofbit set) when no number can start.
    bool start(int* first);
    // The end of a read that stopped before the character next: eofbit
    // when that is the end of the input, then the state; true unless failed.
    bool finish(int next, std::ios_base::iostate err);
    template <class T>
    bool readByStream(T& v);

    std::istream& is_;
    bool direct_;  // the stream's set-up allows the direct path
};
