#include "base/ZtStream.h"

#include "base/ZtAvailableMemory.h"
#include "base/ZtCString.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtMemoryRefusal.h"

#include <sys/mman.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------------------
// Lines

void ZtAddTextTooLong(const char* what, const char* start, size_t n) {
    const size_t shown = std::min<size_t>(n, 40);
    ZtAddError(ZtStr(what) + " longer than " + ZtStr(std::to_string(ZtMaxTextLine).c_str()) +
               " characters: \"" + ZtStr(start, static_cast<int>(shown)) + "...\".");
}

ZtLineRead ZtReadLine(std::istream& in, std::string& line) {
    line.clear();
    // getline(char*) takes the text of the stream's buffer in bulk; a line
    // longer than the chunk comes in several pieces.
    char chunk[4096];
    for (;;) {
        in.getline(chunk, sizeof chunk);
        const std::streamsize got = in.gcount();
        const bool filled = in.fail() && !in.eof() && got == std::streamsize(sizeof chunk) - 1;
        if (filled) {
            line.append(chunk, static_cast<size_t>(got));
            if (static_cast<int64_t>(line.size()) > ZtMaxTextLine) {
                ZtAddTextTooLong("Line", line.data(), line.size());
                line.clear();
                return ZtLineRead::TooLong;  // failbit stays set
            }
            in.clear(in.rdstate() & ~std::ios_base::failbit);
            continue;
        }
        if (in.eof()) {
            line.append(chunk, static_cast<size_t>(got));
            if (static_cast<int64_t>(line.size()) > ZtMaxTextLine) {
                ZtAddTextTooLong("Line", line.data(), line.size());
                line.clear();
                in.clear(std::ios_base::failbit);  // not the end: the line was refused
                return ZtLineRead::TooLong;
            }
            if (!line.empty())
                in.clear(in.rdstate() & ~std::ios_base::failbit);
            return ZtLineRead::Last;
        }
        if (in.fail())  // a stream that was not good to begin with
            return ZtLineRead::Last;
        // got counts the '\n', which getline takes out and does not store.
        line.append(chunk, static_cast<size_t>(got - 1));
        if (static_cast<int64_t>(line.size()) > ZtMaxTextLine) {
            ZtAddTextTooLong("Line", line.data(), line.size());
            line.clear();
            in.setstate(std::ios_base::failbit);
            return ZtLineRead::TooLong;
        }
        return ZtLineRead::Line;
    }
}

void ZtAddLineContext(int64_t line, const char* section) {
    if (line <= 0)
        return;
    if (section)
        ZtAddError(ZtStr("At line ") + std::to_string(line).c_str() + ", in the " + section +
                   " section.");
    else
        ZtError("At line %lld.", static_cast<long long>(line));
}

int64_t ZtCountLineEnds(const char* p, const char* end) {
    int64_t n = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time, each line end subtracting one from its byte
    // of a sum (a match is all ones), the sums added up every 255 rounds,
    // before a byte could wrap: no per-round bit count, which the baseline
    // instruction set has only as a library call.
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i sums = zero;
        for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(bytes, newline));
        }
        const __m128i halves = _mm_sad_epu8(sums, zero);
        n += _mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves));
    }
#endif
    for (; p < end; ++p)
        n += *p == '\n';
    return n;
}

int64_t ZtStreamLine(const std::istream& in) {
    const ZtLineSource* source = dynamic_cast<const ZtLineSource*>(in.rdbuf());
    return source ? source->lineOfNext() : 0;
}

// ---------------------------------------------------------------------------
// Files that give no text to judge

namespace {

// The stream's slot (std::ios_base::iword) for the number of the message
// that said its input is empty.
int emptyInputSlot() {
    static const int slot = std::ios_base::xalloc();
    return slot;
}

// Set once the rest of a decoder's input was looked at for damage: a
// reader and the stream's close both ask, and the bound holds for both.
int damageLookedForSlot() {
    static const int slot = std::ios_base::xalloc();
    return slot;
}

}  // namespace

const ZtFileSource* ZtStreamFileSource(const std::istream& in) {
    return dynamic_cast<const ZtFileSource*>(in.rdbuf());
}

bool ZtStreamReadFailed(const std::istream& in) {
    const ZtFileSource* source = ZtStreamFileSource(in);
    return source && source->readFailure().failed();
}

void ZtAddEmptyInput(std::istream& in, ZtErrorState& es) {
    const ZtFileSource* source = ZtStreamFileSource(in);
    es.addError(
        ZtEmptyFileText(source ? ZtStr("File \"") + source->fileName() + "\"" : ZtStr("File")));
    in.iword(emptyInputSlot()) = static_cast<long>(es.message()->serial());
}

bool ZtNoTextToJudge(std::istream& in, const ZtErrorMark& since, ZtErrorState& es) {
    const ZtFileSource* source = ZtStreamFileSource(in);
    if (source && source->checkedAtEnd() && !source->readFailure().failed() &&
        !in.iword(damageLookedForSlot())) {
        // Damage at the end shows only there; a long rest is not decoded
        // for it (a small file can decode to gigabytes), and no bound on the
        // text a reader takes applies to what is passed over unheld.
        in.iword(damageLookedForSlot()) = 1;
        if (auto* counting = dynamic_cast<ZtLineCountingBuf*>(in.rdbuf()))
            counting->limitText(0, 0);
        in.clear();
        in.ignore(static_cast<std::streamsize>(ZtMostDecodedForDamage));
    }
    unsigned long long first = 0, last = 0;
    const auto empty = static_cast<unsigned long long>(in.iword(emptyInputSlot()));
    if (source && source->readFailure().failed()) {
        first = source->readFailure().first;
        last = source->readFailure().last;
    } else if (empty > since.serial()) {
        first = last = empty;
    } else {
        return false;
    }
    es.removeNewer(since.serial(), first, last);
    return true;
}

int64_t ZtLineCountingBuf::lineOfNext() const {
    if (!eback() || !gptr())
        return linesBefore_ + 1;
    return lineAt(gptr());
}

int64_t ZtLineCountingBuf::lineAt(const char* at) const {
    const char* from = eback();
    if (!from || at < from || at > egptr())
        return 0;
    if (countedFrom_ != from || countedTo_ > at) {
        countedFrom_ = from;
        countedTo_ = from;
        countedLines_ = 0;
    }
    countedLines_ += ZtCountLineEnds(countedTo_, at);
    countedTo_ = at;
    return linesBefore_ + countedLines_ + 1;
}

void ZtStreamPlace::note(const std::istream& in) {
    const ZtSStreamBuf* buf = dynamic_cast<const ZtSStreamBuf*>(in.rdbuf());
    if (buf && buf->inputNext()) {
        buf_ = buf;
        at_ = buf->inputNext();
        line_ = 0;
    } else {
        buf_ = nullptr;
        at_ = nullptr;
        line_ = ZtStreamLine(in);
    }
}

int64_t ZtStreamPlace::line() const { return buf_ ? buf_->lineAt(at_) : line_; }

bool ZtLineCountingBuf::appendKept(std::string& out) const {
    if (!keeping_ || keptSize() > kMostKept)
        return false;
    out += kept_;
    const char* from = keptFrom();
    if (from && gptr() > from)
        out.append(from, static_cast<size_t>(gptr() - from));
    return true;
}

bool ZtLineCountingBuf::skipLines(int64_t n) {
    while (n > 0) {
        if (traits_type::eq_int_type(sgetc(), traits_type::eof()))
            return false;
        char* p = gptr();
        char* const end = egptr();
        const int64_t here = ZtCountLineEnds(p, end);
        if (here < n) {
            n -= here;
            p = end;
        } else {
            for (; n > 0; --n)
                p = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))) + 1;
        }
        setg(eback(), p, end);
    }
    return true;
}

ZtReadFailureReport ZtLineCountingBuf::reportPastTextLimit(const char* path,
                                                           ZtErrorState& es) const {
    ZtReadFailureReport report;
    report.first = ZtErrorMessage::lastSerial() + 1;
    char decoded[64], available[64];
    ZtFormatByteSize(textLimit_, decoded, sizeof decoded);
    ZtFormatByteSize(availableForText_, available, sizeof available);
    es.error(
        "File \"%s\" is too large to read: its text runs past %s once decoded, and reading "
        "more takes more than the %s of memory available.",
        path, decoded, available);
    es.error("Unable to read \"%s\".", path);
    report.last = ZtErrorMessage::lastSerial();
    return report;
}

void ZtLineCountingBuf::countLoad() {
    if (eback()) {
        linesBefore_ += ZtCountLineEnds(eback(), egptr());
        handedOut_ += static_cast<uint64_t>(egptr() - eback());
    }
    if (keeping_ && eback()) {
        const char* from = keptFrom();
        const size_t n = egptr() > from ? static_cast<size_t>(egptr() - from) : 0;
        keptBefore_ += n;
        if (keptBefore_ <= kMostKept)
            kept_.append(from, n);
        else
            std::string().swap(kept_);  // past the bound: nothing more is kept
    }
    keptFrom_ = nullptr;
    // Counted once: the get area is empty until the next load.
    setg(egptr(), egptr(), egptr());
    countedFrom_ = countedTo_ = nullptr;
    countedLines_ = 0;
}

void ZtLineCountingBuf::restartCount() {
    linesBefore_ = 0;
    countedFrom_ = countedTo_ = nullptr;
    countedLines_ = 0;
    keeping_ = false;
    keptFrom_ = nullptr;
    kept_.clear();
    keptBefore_ = 0;
}

// ---------------------------------------------------------------------------
// ZtTextStream

ZtTextStream::ZtTextStream(std::string text, size_t load)
    : std::istream(nullptr), buf_(std::move(text), load) {
    rdbuf(&buf_);
}

bool ZtTextStream::readAgain(const std::istream& in,
                             const std::function<void(std::istream& again)>& read) {
    const Buf* buf = dynamic_cast<const Buf*>(in.rdbuf());
    if (!buf)
        return false;
    ZtTextStream again(buf->text(), buf->load());
    read(again);
    return true;
}

ZtTextStream::Buf::int_type ZtTextStream::Buf::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    countLoad();
    if (next_ >= text_.size())
        return traits_type::eof();
    char* start = &text_[next_];
    const size_t n = std::min(load_, text_.size() - next_);
    next_ += n;
    setg(start, start, start + n);
    return traits_type::to_int_type(*gptr());
}

// ---------------------------------------------------------------------------
// ZtSStreamBuf

ZtSStreamBuf::~ZtSStreamBuf() { std::free(data_); }

void ZtSStreamBuf::startOutput() {
    data_ = static_cast<char*>(std::malloc(kStep));
    if (!data_) return;  // the first write reports it
    size_ = kStep;
    setp(data_, data_ + size_);
}

void ZtSStreamBuf::startInput(const char* text) {
    if (!text) text = "";
    char* p = const_cast<char*>(text);  // the get area is only read
    setg(p, p, p + std::strlen(text));
    restartCount();
}

void ZtSStreamBuf::startInput(const char* text, size_t n) {
    if (!text) {
        text = "";
        n = 0;
    }
    char* p = const_cast<char*>(text);  // the get area is only read
    setg(p, p, p + n);
    restartCount();
}

bool ZtSStreamBuf::grow() {
    void* p = std::realloc(data_, static_cast<size_t>(size_));
    if (!p) {
        if (abortOnFailure)
            ZtMemoryRefusedSaying("\nUnable to increase stream buffer size, aborting.\n");
        return false;
    }
    data_ = static_cast<char*>(p);
    return true;
}

bool ZtSStreamBuf::extend(int c) {
    int oldSize = size_;
    size_ += kStep;
    if (!grow()) {
        size_ = oldSize;  // the old buffer is still the one we hold
        return false;
    }
    char* start = data_ + oldSize;
    if (!traits_type::eq_int_type(c, traits_type::eof())) *start++ = traits_type::to_char_type(c);
    setp(start, data_ + size_);
    return true;
}

void ZtSStreamBuf::setText(const char* s) {
    if (!data_ || !s) return;
    int n = static_cast<int>(std::strlen(s));
    if (size_ < n) {
        int oldSize = size_;
        size_ = n;
        if (!grow()) {
            size_ = oldSize;
            return;
        }
    }
    std::memcpy(data_, s, static_cast<size_t>(n));
    setp(data_, data_ + size_);
    pbump(n);
}

void ZtSStreamBuf::dump() const {
    std::fputs("Buffer is '", stderr);
    std::fwrite(pbase(), 1, static_cast<size_t>(pptr() - pbase()), stderr);
    std::fputs("'\n", stderr);
}

ZtStr ZtSStreamBuf::text() {
    if (!data_) return ZtStr("");
    if (pptr() == epptr() && !extend(traits_type::eof()))
        return ZtStr(data_, static_cast<int>(pptr() - data_));
    *pptr() = '\0';
    return ZtStr(data_);
}

ZtSStreamBuf::int_type ZtSStreamBuf::overflow(int_type c) {
    if (!data_) {
        if (abortOnFailure)
            ZtMemoryRefusedSaying("\nUnable to allocate stream buffer, aborting.\n");
        return traits_type::eof();
    }
    if (pptr() != epptr()) return 0;
    if (!extend(c)) return traits_type::eof();
    return traits_type::not_eof(c);
}

// ---------------------------------------------------------------------------
// Streams

// The std::ostream / std::istream constructors attach the buffer again and
// reset the locale to the global one, so the streams below set it afterwards:
// numbers are written and read the same way whatever the global locale.
ZtSStreamBase::ZtSStreamBase() { init(&buf_); }

ZtOSStream::ZtOSStream() : std::ostream(&buf_) {
    buf_.startOutput();
    imbue(std::locale::classic());
}

ZtISStream::ZtISStream(const char* text) : std::istream(&buf_) {
    buf_.startInput(text);
    imbue(std::locale::classic());
}

ZtISStream::ZtISStream(const char* text, size_t n) : std::istream(&buf_) {
    buf_.startInput(text, n);
    imbue(std::locale::classic());
}

namespace {

// From this size on, the text of a stream is kept in memory mapped for it
// alone and asked for in huge pages: a large file is then read into a few
// hundred pages instead of tens of thousands, each of which the kernel
// would otherwise fault in and clear one by one.
const size_t kMappedTextSize = size_t(4) << 20;

// The mapping of the last large text that went is kept for the next one
// (up to this size): a program that reads one large file after another, or
// the same one again, then writes into pages it already has instead of
// asking the system for fresh ones, which it would fault in and clear each
// time. On a virtual machine that costs more than reading the text.
const size_t kMostKeptText = size_t(512) << 20;

struct KeptText {
    std::mutex lock;
    char* text = nullptr;
    size_t size = 0;
};

KeptText& keptText() {
    static KeptText* kept = new KeptText;  // never destroyed: texts may go at exit
    return *kept;
}

// A mapping of at least size bytes: the kept one when it is large enough,
// else a new one (*mapped: its size); null when the system has no memory.
char* mapText(size_t size, size_t* mapped) {
    {
        KeptText& kept = keptText();
        std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.text && kept.size >= size) {
            char* text = kept.text;
            *mapped = kept.size;
            kept.text = nullptr;
            kept.size = 0;
            return text;
        }
    }
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    ::madvise(p, size, MADV_HUGEPAGE);  // a hint: without huge pages all still works
    *mapped = size;
    return static_cast<char*>(p);
}

// Keeps the mapping for the next text when it is larger than the one kept
// (and not too large); unmaps whichever is not kept.
void unmapText(char* text, size_t size) {
    if (size <= kMostKeptText) {
        KeptText& kept = keptText();
        std::lock_guard<std::mutex> hold(kept.lock);
        if (size > kept.size) {
            std::swap(text, kept.text);
            std::swap(size, kept.size);
        }
    }
    if (text)
        ::munmap(text, size);
}

}  // namespace

void ZtAddReadMemoryRefused(const char* path, ZtErrorState& es) {
    es.error("Unable to allocate memory to read \"%s\".", path);
}

void ZtStreamText::releaseKept() {
    KeptText& kept = keptText();
    char* text = nullptr;
    size_t size = 0;
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        std::swap(text, kept.text);
        std::swap(size, kept.size);
    }
    if (text)
        ::munmap(text, size);
}

ZtStreamText::ZtStreamText(std::istream& in, size_t sizeHint) {
    readOn(in, sizeHint, std::numeric_limits<size_t>::max(), ZtGlobalErrorState);
}

bool ZtStreamText::readOn(std::istream& in, size_t sizeHint, size_t upTo, ZtErrorState& es) {
    std::streambuf* buf = in.rdbuf();
    // The read that finds the end needs room past the size expected.
    const size_t expected = sizeHint < upTo ? sizeHint + 1 : upTo;
    while (!ended_ && size_ < upTo) {
        if (size_ == capacity_) {
            const size_t wanted =
                std::min(std::max({expected, 2 * size_, size_ + 1}), std::max(upTo, size_ + 1));
            if (!grow(wanted)) {
                const ZtFileSource* file = ZtStreamFileSource(in);
                if (file)
                    es.error("Unable to allocate %zu bytes for the text of \"%s\".", wanted,
                             file->fileName().chars());
                else
                    es.error("Unable to allocate %zu bytes for a text.", wanted);
                return false;
            }
        }
        const size_t room = std::min(capacity_, upTo) - size_;
        const std::streamsize got =
            buf ? buf->sgetn(text_ + size_, static_cast<std::streamsize>(room)) : 0;
        if (got <= 0)
            ended_ = true;
        else
            size_ += static_cast<size_t>(got);
    }
    return true;
}

bool ZtStreamText::grow(size_t capacity) {
    if (mapped_ >= capacity) {
        capacity_ = mapped_;  // a kept mapping had room enough
        return true;
    }
    char* grown = nullptr;
    size_t mapped = 0;
    if (mapped_) {
        void* p = ::mremap(text_, mapped_, capacity, MREMAP_MAYMOVE);
        grown = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
        mapped = capacity;
    } else if (capacity >= kMappedTextSize) {
        grown = mapText(capacity, &mapped);
        if (grown && text_) {
            std::memcpy(grown, text_, size_);
            std::free(text_);
        }
    } else {
        grown = static_cast<char*>(std::realloc(text_, capacity));
    }
    if (!grown)
        return false;
    mapped_ = mapped;
    text_ = grown;
    capacity_ = mapped ? mapped : capacity;
    return true;
}

ZtStreamText::~ZtStreamText() {
    if (!mapped_)
        std::free(text_);
    else if (keep_)
        unmapText(text_, mapped_);
    else
        ::munmap(text_, mapped_);
}

void ZtReadWhole(std::istream& in, const ZtWholeTextPlan& plan, ZtErrorState& es,
                 const ZtWholeTextReader& read) {
    const ZtErrorMark mark(es);
    auto whole = std::make_unique<ZtStreamText>();
    // Whatever refused the file, the memory of its text goes with it.
    const auto refused = [&whole] {
        if (whole)
            whole->keepNothing();
        whole.reset();
        ZtStreamText::releaseKept();
    };
    const size_t start = plan.judgeStart ? ZtJudgedTextStart : std::numeric_limits<size_t>::max();
    if (!whole->readOn(in, plan.sizeHint, start, es) || mark.errorAdded())
        return refused();
    if (whole->size() == 0 && whole->ended()) {
        ZtAddEmptyInput(in, es);
        return refused();
    }
    if (plan.judgeStart) {
        ZtISStream text(whole->text(), whole->size());
        const ZtErrorMark judged(es);
        if (!plan.judgeStart(text)) {
            if (whole->ended() || !text.eof())
                return refused();
            es.removeNewer(judged.serial());  // the start ended before the judge could tell
        }
    }
    if (!whole->ended()) {
        const ZtFileSource* file = ZtStreamFileSource(in);
        if (plan.sizeHint && !ZtCheckMemoryFor(file ? file->fileName().chars() : "", plan.sizeHint,
                                               plan.builtPerByte, es))
            return refused();
        if (!whole->readOn(in, plan.sizeHint, std::numeric_limits<size_t>::max(), es) ||
            mark.errorAdded())
            return refused();
    }
    ZtISStream text(whole->text(), whole->size());
    read(text, [&whole] { whole.reset(); });
    if (mark.errorAdded())
        refused();
}

ZtOFStream::ZtOFStream() { imbue(std::locale::classic()); }

ZtOFStream::ZtOFStream(const char* path, std::ios_base::openmode mode) {
    imbue(std::locale::classic());
    open(path, mode);
}

// ---------------------------------------------------------------------------
// Number writers

namespace {

template <class F>
void withFormat(std::ostream& os, F write) {
    std::ios_base::fmtflags flags = os.flags();
    std::streamsize precision = os.precision();
    write();
    os.flags(flags);
    os.precision(precision);
}

}  // namespace

void ZtWriteFixed(std::ostream& os, int precision, float value) {
    withFormat(os, [&] { os << std::fixed; os.precision(precision); os << value; });
}

void ZtWriteFixed(std::ostream& os, int precision, double value) {
    withFormat(os, [&] { os << std::fixed; os.precision(precision); os << value; });
}

void ZtWriteFloatExact(std::ostream& os, float value) {
    withFormat(os, [&] {
        os.unsetf(std::ios_base::fixed);
        os.precision(9);
        os << value;
    });
}

void ZtPrintPrecise(std::ostream& os, double value) {
    char buf[256];
    ZtSnprintf(buf, sizeof buf, "%.*g", 16, value);
    os << buf;
}
