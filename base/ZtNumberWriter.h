// Writes text, ints and floats to a standard output stream exactly as the
// stream's own operator<< would, but formats them itself into a buffer that
// goes to the stream in pieces: no sentry object, locale facet or printf per
// number. The writers of large files (DOF) write through it.
//
// The direct path is taken for a stream in the classic "C" locale with the
// default number format (decimal, six significant digits, no width, no
// showpos, showpoint or uppercase) that throws no exceptions; floats are
// then formatted with std::to_chars, which gives the text of printf's
// "%.6g" that the stream uses. For any other stream each item is passed to
// the stream's operator<< at once.
#pragma once

#include <ostream>

// The longest text of an int or a float below: "-2147483648",
// "-1.17549e-38".
const int ZtLongestNumberText = 32;
// The text the stream's operator<< gives for the float with the default
// format in the "C" locale ("%.6g" of its value as a double), at p, which
// has room for ZtLongestNumberText characters; the end of the text.
char* ZtFloatText(char* p, float v);

class ZtNumberWriter {
public:
    explicit ZtNumberWriter(std::ostream& os);
    ZtNumberWriter(const ZtNumberWriter&) = delete;
    ZtNumberWriter& operator=(const ZtNumberWriter&) = delete;
    // Writes what is still buffered (without flushing the stream).
    ~ZtNumberWriter() { writeOut(); }

    ZtNumberWriter& operator<<(int v);
    ZtNumberWriter& operator<<(float v);
    ZtNumberWriter& operator<<(char c);
    ZtNumberWriter& operator<<(const char* s);

    // Writes what is buffered and flushes the stream.
    void flush();

private:
    static const int kRoom = 1024;
    static const int kLongestNumber = ZtLongestNumberText;

    // Room for n more characters; writes the buffer out first when needed.
    char* reserve(int n);
    void writeOut();

    std::ostream& os_;
    bool direct_;
    int used_ = 0;
    char buf_[kRoom];
};
