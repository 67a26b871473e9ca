#include "base/ZtStr.h"

#include "base/ZtCLocale.h"
#include "base/ZtCString.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Buffers have room for the used size rounded up to a multiple of 4 bytes.
int64_t capacityFor(int64_t size) { return (size + 3) & ~int64_t(3); }

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Upper-case folding of the comparisons: a lower-case letter loses 32.
signed char foldUpper(char c) {
    return static_cast<signed char>(std::islower(static_cast<unsigned char>(c)) ? c - 32 : c);
}

const int kFormatBufferSize = 1024;

}  // namespace

// ---------------------------------------------------------------------------
// Block management

// A short text's first buffer lives in the same allocation as its block,
// right after it, so that a short string costs one allocation. Those
// allocations come in four sizes (room for 16, 32, 64 or 128 bytes of
// text), and each thread keeps a few of every size that it freed for the
// next strings: a reader consuming text token by token makes and drops a
// short string per token. Buffers that later changes of size bring, and
// those of long texts, are char arrays of their own.
namespace {

const int kBlockClasses = 4;
const int kKeptPerClass = 64;

int64_t classCapacity(int c) { return int64_t(16) << c; }
size_t classBytes(int c) { return sizeof(ZtStrRep) + static_cast<size_t>(classCapacity(c)); }

struct FreeBlock {
    FreeBlock* next;
};

// Kept blocks are poisoned for AddressSanitizer, so that a string used
// after its block was freed is still caught.
void poison(void* p, size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

void unpoison(void* p, size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

// The kept blocks of the calling thread. Plain data, so that it stays
// usable however late a string is destroyed (static strings go after the
// thread's own objects at exit).
struct BlockCache {
    FreeBlock* head[kBlockClasses];
    int count[kBlockClasses];
    bool closed;   // the thread is ending: blocks are freed, not kept

    // A kept block of the class (unpoisoned), or null.
    void* take(int c) {
        FreeBlock* b = head[c];
        if (!b) return nullptr;
        unpoison(b, classBytes(c));
        head[c] = b->next;
        --count[c];
        return b;
    }
    void freeAll() {
        for (int c = 0; c < kBlockClasses; ++c)
            while (void* p = take(c)) ::operator delete(p);
    }
};

thread_local BlockCache blockCache = {{}, {}, false};

// Frees the thread's kept blocks when the thread ends; made on the thread's
// first kept block.
struct BlockCacheJanitor {
    bool armed = false;
    ~BlockCacheJanitor() {
        blockCache.freeAll();
        blockCache.closed = true;
    }
};

thread_local BlockCacheJanitor blockCacheJanitor;

// False when the block is not kept (the caller frees it).
bool keepBlock(void* p, int c) {
    BlockCache& cache = blockCache;
    if (cache.closed || cache.count[c] >= kKeptPerClass) return false;
    if (cache.count[c] == 0) blockCacheJanitor.armed = true;
    FreeBlock* b = static_cast<FreeBlock*>(p);
    b->next = cache.head[c];
    cache.head[c] = b;
    ++cache.count[c];
    poison(b, classBytes(c));
    return true;
}

char* inlineText(ZtStrRep* r) { return reinterpret_cast<char*>(r + 1); }

// memcpy for the few bytes of a token, without the call: two overlapping
// copies of 8, 4 or 2 bytes cover any length up to 16.
inline void copyShort(char* to, const char* from, int64_t n) {
    auto copy2 = [&](auto word) {
        const size_t w = sizeof word;
        decltype(word) head, tail;
        std::memcpy(&head, from, w);
        std::memcpy(&tail, from + n - static_cast<int64_t>(w), w);
        std::memcpy(to, &head, w);
        std::memcpy(to + n - static_cast<int64_t>(w), &tail, w);
    };
    if (n >= 8)
        copy2(uint64_t());
    else if (n >= 4)
        copy2(uint32_t());
    else if (n >= 2)
        copy2(uint16_t());
    else if (n == 1)
        *to = *from;
}

}  // namespace

ZtStrRep* ZtStr::newRep(const char* p, int64_t n) {
    if (n < 0) n = 0;
    const int64_t capacity = capacityFor(n + 1);
    ZtStrRep* r;
    if (capacity <= classCapacity(kBlockClasses - 1)) {
        const int c = capacity <= 16 ? 0 : capacity <= 32 ? 1 : capacity <= 64 ? 2 : 3;
        void* block = blockCache.take(c);
        if (!block) block = ::operator new(classBytes(c));
        r = new (block) ZtStrRep;
        r->text_ = inlineText(r);
        r->blockClass_ = static_cast<int8_t>(c);
    } else {
        r = new ZtStrRep;
        r->text_ = new char[capacity];
    }
    r->size_ = n + 1;
    if (p && n > 0) {
        if (n <= 16)
            copyShort(r->text_, p, n);
        else
            std::memcpy(r->text_, p, static_cast<size_t>(n));
    }
    r->text_[n] = '\0';
    r->count_ = 1;
    return r;
}

void ZtStr::freeRep(ZtStrRep* r) {
    if (r->text_ != inlineText(r)) delete[] r->text_;
    const int c = r->blockClass_;
    if (c < 0) {
        delete r;
        return;
    }
    r->~ZtStrRep();
    if (!keepBlock(r, c)) ::operator delete(static_cast<void*>(r));
}

// A buffer that is not in the block's own allocation.
void ZtStr::replaceBuffer(char* buf) {
    if (rep_->text_ != inlineText(rep_)) delete[] rep_->text_;
    rep_->text_ = buf;
}

char* ZtStr::startFill(int64_t n) {
    ZtStrRep* r = newRep(nullptr, n);
    release();
    rep_ = r;
    return r->text_;
}

void ZtStr::unshare(int64_t keep) {
    if (!rep_ || rep_->count_ <= 1) return;
    ZtStrRep* r = newRep(chars(), std::min(length(), std::max<int64_t>(keep, 0)));
    --rep_->count_;
    rep_ = r;
    offset_ = 0;
}

void ZtStr::materialize() {
    if (!rep_) {
        rep_ = newRep("", 0);
        offset_ = 0;
    }
}

void ZtStr::setRepSize(int64_t newSize) {
    if (capacityFor(newSize) != capacityFor(rep_->size_)) {
        char* buf = new char[capacityFor(newSize)];
        int64_t keep = std::min(rep_->size_, newSize) - 1;
        std::memcpy(buf, rep_->text_, static_cast<size_t>(keep));
        buf[keep] = '\0';
        replaceBuffer(buf);
    }
    rep_->size_ = newSize;
}

char* ZtStr::openGap(int pos, int64_t n) {
    int64_t len = length();
    setRepSize(rep_->size_ + n);
    char* base = rep_->text_ + offset_;
    std::memmove(base + pos + n, base + pos, static_cast<size_t>(len - pos + 1));
    return base + pos;
}

int ZtStr::clampPos(int pos) const {
    if (pos < 0) return 0;
    int64_t len = length();
    return pos > len ? static_cast<int>(len) : pos;
}

// ---------------------------------------------------------------------------
// Construction, assignment, destruction

ZtStr::ZtStr(const char* s) {
    if (s) rep_ = newRep(s, static_cast<int64_t>(std::strlen(s)));
}

ZtStr& ZtStr::operator=(const ZtStr& other) {
    if (this == &other) return *this;
    if (other.rep_) ++other.rep_->count_;
    int64_t offset = other.offset_;
    ZtStrRep* rep = other.rep_;
    release();
    rep_ = rep;
    offset_ = offset;
    return *this;
}

ZtStr& ZtStr::operator=(const char* s) {
    return assign(s, s ? static_cast<int>(std::strlen(s)) : 0);
}

ZtStr& ZtStr::assign(const char* p, int n) {
    if (!p) {
        release();
        return *this;
    }
    if (n < 0) n = 0;
    if (rep_ && p >= rep_->text_ && p <= rep_->text_ + rep_->size_ &&
        n == (rep_->text_ + rep_->size_ - 1) - p) {
        // The tail of our own text: only the start moves.
        offset_ = p - rep_->text_;
        return *this;
    }
    // The source may lie in the old block: copy before releasing it.
    ZtStrRep* r = newRep(p, n);
    release();
    rep_ = r;
    return *this;
}

// ---------------------------------------------------------------------------
// Access

ZtStr& ZtStr::setChar(int i, char c) {
    if (!isValidIndex(i)) return *this;
    if (c == '\0') return truncate(i);  // texts hold no zero bytes
    unshare();
    rep_->text_[offset_ + i] = c;
    return *this;
}

char* ZtStr::dupChars() const {
    int64_t len = length();
    char* d = new char[len + 1];
    std::memcpy(d, chars(), static_cast<size_t>(len + 1));
    return d;
}

std::ostream& ZtStr::print(std::ostream& os) const { return os << chars(); }

std::ostream& operator<<(std::ostream& os, const ZtStr& s) { return s.print(os); }

std::istream& ZtStr::read(std::istream& is, int n, char delim) {
    if (n < 1) n = 1;
    std::unique_ptr<char[]> buf(new char[static_cast<size_t>(n) + 1]);
    buf[0] = '\0';
    is.get(buf.get(), n, delim);
    assign(buf.get(), static_cast<int>(std::strlen(buf.get())));
    return is;
}

// ---------------------------------------------------------------------------
// Comparison

bool ZtStr::operator==(const ZtStr& other) const {
    if (!rep_ || !other.rep_) return !rep_ && !other.rep_;
    if (rep_ == other.rep_ && offset_ == other.offset_) return true;
    return std::strcmp(chars(), other.chars()) == 0;
}

bool ZtStr::operator==(const char* s) const {
    if (!rep_ || !s) return !rep_ && !s;
    return std::strcmp(chars(), s) == 0;
}

bool operator==(const char* s, const ZtStr& t) { return t == s; }
bool operator!=(const char* s, const ZtStr& t) { return !(t == s); }

bool ZtStr::operator<(const ZtStr& o) const { return std::strcmp(chars(), o.chars()) < 0; }
bool ZtStr::operator>(const ZtStr& o) const { return std::strcmp(chars(), o.chars()) > 0; }
bool ZtStr::operator<=(const ZtStr& o) const { return std::strcmp(chars(), o.chars()) <= 0; }
bool ZtStr::operator>=(const ZtStr& o) const { return std::strcmp(chars(), o.chars()) >= 0; }
bool ZtStr::operator<(const char* s) const { return std::strcmp(chars(), s) < 0; }
bool ZtStr::operator>(const char* s) const { return std::strcmp(chars(), s) > 0; }
bool ZtStr::operator<=(const char* s) const { return std::strcmp(chars(), s) <= 0; }
bool ZtStr::operator>=(const char* s) const { return std::strcmp(chars(), s) >= 0; }
bool operator<(const char* s, const ZtStr& t) { return std::strcmp(s, t.chars()) < 0; }
bool operator>(const char* s, const ZtStr& t) { return std::strcmp(s, t.chars()) > 0; }
bool operator<=(const char* s, const ZtStr& t) { return std::strcmp(s, t.chars()) <= 0; }
bool operator>=(const char* s, const ZtStr& t) { return std::strcmp(s, t.chars()) >= 0; }

int ZtStr::compare(const char* s) const { return std::strcmp(chars(), s); }

int ZtStr::compareN(const char* s, int n) const {
    if (n <= 0) return 0;
    return std::strncmp(chars(), s, static_cast<size_t>(n));
}

int ZtStr::comparePrefix(const char* s) const { return std::strncmp(chars(), s, std::strlen(s)); }

int ZtStr::compareNoCaseN(const char* s, int n) const {
    const char* t = chars();
    for (int i = 0; i < n; ++i) {
        if (t[i] == '\0') return s[i] != '\0' ? -1 : 0;
        if (s[i] == '\0') return 1;
        signed char a = foldUpper(t[i]);
        signed char b = foldUpper(s[i]);
        if (a > b) return 1;
        if (a < b) return -1;
    }
    return 0;
}

int ZtStr::compareNoCase(const char* s) const {
    int64_t n = std::max<int64_t>(static_cast<int64_t>(std::strlen(s)), length());
    return compareNoCaseN(s, static_cast<int>(std::min<int64_t>(n, INT_MAX)));
}

int ZtStr::comparePrefixNoCase(const char* s) const {
    return compareNoCaseN(s, static_cast<int>(std::strlen(s)));
}

int ZtStr::collate(const char* s) const {
    ZtInitCollation();
    return std::strcoll(chars(), s);
}

bool ZtStr::endsWith(const ZtStr& s) const {
    int64_t n = s.length(), len = length();
    if (n > len) return false;
    return std::memcmp(chars() + len - n, s.chars(), static_cast<size_t>(n)) == 0;
}

// ---------------------------------------------------------------------------
// Search

namespace {
bool found(const char* base, const char* at, int* pos) {
    if (!at) return false;
    if (pos) *pos = static_cast<int>(at - base);
    return true;
}
}  // namespace

bool ZtStr::find(const char* pattern, int* pos) const {
    if (!rep_ || !pattern) return false;
    return found(chars(), std::strstr(chars(), pattern), pos);
}

bool ZtStr::findNth(char c, int n, int* pos) const {
    if (!rep_ || n < 1 || c == '\0') return false;
    const char* t = chars();
    for (const char* p = t; *p; ++p)
        if (*p == c && --n == 0) return found(t, p, pos);
    return false;
}

bool ZtStr::findLastChar(char c, int* pos) const {
    if (!rep_ || c == '\0') return false;
    const char* t = chars();
    for (const char* p = t + length(); p > t;)
        if (*--p == c) return found(t, p, pos);
    return false;
}

int ZtStr::lastIndexOf(char c) const {
    int pos;
    return findLastChar(c, &pos) ? pos : INT_MAX;
}

int ZtStr::countChar(char c) const {
    if (c == '\0') return 0;
    int n = 0;
    for (const char* p = chars(); *p; ++p)
        if (*p == c) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// In-place editing

ZtStr& ZtStr::toUpper() {
    unshare();
    for (int64_t i = 0, n = length(); i < n; ++i) {
        char& c = rep_->text_[offset_ + i];
        if (std::islower(static_cast<unsigned char>(c))) c = static_cast<char>(c - 32);
    }
    return *this;
}

ZtStr& ZtStr::toLower() {
    unshare();
    for (int64_t i = 0, n = length(); i < n; ++i) {
        char& c = rep_->text_[offset_ + i];
        if (std::isupper(static_cast<unsigned char>(c))) c = static_cast<char>(c + 32);
    }
    return *this;
}

ZtStr& ZtStr::removeAny(int pos, int n) {
    int64_t len = length();
    if (!rep_ || n <= 0 || pos < 0 || pos >= len) return *this;
    if (pos + static_cast<int64_t>(n) > len) n = static_cast<int>(len - pos);

    if (pos == 0) {
        // Removing from the front: move the start, keeping the dead space,
        // while the new start stays in the first half of the buffer's text.
        // A shared block is never copied for this.
        if (rep_->count_ > 1 ||
            static_cast<uint64_t>(offset_ + n) < static_cast<uint64_t>(rep_->size_ - 1) / 2) {
            offset_ += n;
            return *this;
        }
        // Past the middle: bring the rest down to the buffer's start so the
        // dead space is reclaimed and the next removals move the offset again.
        // Each character is copied here at most once for every character
        // removed before it, which keeps front removal amortised constant.
        int64_t rest = len - n;
        const char* from = rep_->text_ + offset_ + n;
        offset_ = 0;
        if (capacityFor(rest + 1) != capacityFor(rep_->size_)) {
            // The smaller buffer takes the rest straight from where it stands.
            char* buf = new char[capacityFor(rest + 1)];
            std::memcpy(buf, from, static_cast<size_t>(rest + 1));
            replaceBuffer(buf);
            rep_->size_ = rest + 1;
            return *this;
        }
        std::memmove(rep_->text_, from, static_cast<size_t>(rest + 1));
        rep_->size_ = rest + 1;
        return *this;
    }

    unshare();
    char* base = rep_->text_ + offset_;
    std::memmove(base + pos, base + pos + n, static_cast<size_t>(len - pos - n + 1));
    setRepSize(rep_->size_ - n);
    rep_->text_[rep_->size_ - 1] = '\0';
    return *this;
}

ZtStr& ZtStr::removeFirst(const char* pattern) {
    int pos;
    if (pattern && *pattern && find(pattern, &pos)) remove(pos, static_cast<int>(std::strlen(pattern)));
    return *this;
}

ZtStr& ZtStr::replace(int pos, int n, const char* s) {
    if (!s) s = "";
    materialize();
    pos = clampPos(pos);
    int64_t len = length();
    if (n < 0) n = 0;
    if (pos + static_cast<int64_t>(n) > len) n = static_cast<int>(len - pos);
    // The replacement may be a piece of our own text.
    ZtStr hold;
    if (s >= rep_->text_ && s < rep_->text_ + rep_->size_) {
        hold = ZtStr(s);
        s = hold.chars();
    }
    unshare();
    int64_t m = static_cast<int64_t>(std::strlen(s));
    if (m > n) {
        openGap(pos + n, m - n);
    } else if (m < n) {
        char* base = rep_->text_ + offset_;
        std::memmove(base + pos + m, base + pos + n, static_cast<size_t>(len - pos - n + 1));
        setRepSize(rep_->size_ - (n - m));
        rep_->text_[rep_->size_ - 1] = '\0';
    }
    std::memcpy(rep_->text_ + offset_ + pos, s, static_cast<size_t>(m));
    return *this;
}

ZtStr& ZtStr::replaceFirst(const char* pattern, const char* s) {
    int pos;
    if (!pattern || !*pattern || !s || !find(pattern, &pos)) return *this;
    size_t n = std::strlen(pattern);
    if (std::strlen(s) == n) {
        unshare();
        std::memcpy(rep_->text_ + offset_ + pos, s, n);
        return *this;
    }
    return replace(pos, static_cast<int>(n), s);
}

ZtStr& ZtStr::replaceAll(const char* pattern, const char* s) {
    // An empty pattern would match everywhere without end.
    if (!rep_ || !pattern || !*pattern || !s) return *this;
    ZtStr hold;
    if (s >= rep_->text_ && s < rep_->text_ + rep_->size_) {
        hold = ZtStr(s);
        s = hold.chars();
    }
    const std::string_view pat(pattern);
    const size_t ns = std::strlen(s);
    size_t at = std::string_view(chars(), static_cast<size_t>(length())).find(pat);
    if (at == std::string_view::npos) return *this;
    if (ns == pat.size()) {
        unshare();
        char* t = rep_->text_ + offset_;
        const std::string_view text(t, static_cast<size_t>(length()));
        for (; at != std::string_view::npos; at = text.find(pat, at + ns))
            std::memcpy(t + at, s, ns);
        return *this;
    }
    // One pass into a new text: replacing each match where it stands would
    // move the rest of the text once per match. The text put in is not
    // searched again.
    const std::string_view text(chars(), static_cast<size_t>(length()));
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (; at != std::string_view::npos; at = text.find(pat, from)) {
        out.append(text.data() + from, at - from);
        out.append(s, ns);
        from = at + pat.size();
    }
    out.append(text.data() + from, text.size() - from);
    return assign(out.data(), static_cast<int>(out.size()));
}

ZtStr& ZtStr::insert(int pos, const char* s) {
    if (!s) return *this;
    return insert(pos, s, static_cast<int>(std::strlen(s)));
}

ZtStr& ZtStr::insert(int pos, const char* s, int n) {
    if (!s || n < 0) return *this;
    materialize();
    pos = clampPos(pos);
    if (n == 0) return *this;
    // The inserted text may be a piece of our own text: copy it first.
    ZtStr hold;
    if (s >= rep_->text_ && s < rep_->text_ + rep_->size_) {
        hold = ZtStr(s, n);
        s = hold.chars();
    }
    unshare();
    std::memcpy(openGap(pos, n), s, static_cast<size_t>(n));
    return *this;
}

ZtStr& ZtStr::insertChar(int pos, char c) {
    if (c == '\0') return *this;
    return insert(pos, &c, 1);
}

ZtStr& ZtStr::operator+=(const char* s) { return insert(static_cast<int>(length()), s); }

ZtStr& ZtStr::appendf(const char* format, ...) {
    char buf[kFormatBufferSize];
    va_list ap;
    va_start(ap, format);
    ZtVsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return *this += buf;
}

ZtStr& ZtStr::sprintf(const char* format, ...) {
    char buf[kFormatBufferSize];
    va_list ap;
    va_start(ap, format);
    ZtVsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return assign(buf, static_cast<int>(std::strlen(buf)));
}

ZtStr& ZtStr::appendPadded(const char* s, int width) {
    if (width <= 0) return *this;
    if (!s) s = "";
    int n = static_cast<int>(strnlen(s, static_cast<size_t>(width)));
    insert(static_cast<int>(length()), s, n);
    return appendFill(width - n, ' ');
}

ZtStr& ZtStr::appendFill(int n, char c) {
    if (n <= 0 || c == '\0') return *this;
    materialize();
    unshare();
    std::memset(openGap(static_cast<int>(length()), n), c, static_cast<size_t>(n));
    return *this;
}

ZtStr& ZtStr::prependFill(int n, char c) {
    if (n <= 0 || c == '\0') return *this;
    materialize();
    unshare();
    std::memset(openGap(0, n), c, static_cast<size_t>(n));
    return *this;
}

ZtStr& ZtStr::setLength(int n) {
    if (n < 0) n = 0;
    int64_t len = length();
    if (len > n) return truncate(n);
    if (len < n) return appendFill(static_cast<int>(n - len), ' ');
    return *this;
}

ZtStr& ZtStr::truncate(int n) {
    // Cutting a shared block in place would cut every other string on it too:
    // a shared string takes a private copy of just the part it keeps.
    if (!rep_ || n < 0 || n >= length()) return *this;
    if (rep_->count_ > 1) {
        unshare(n);
        return *this;
    }
    setRepSize(offset_ + n + 1);
    rep_->text_[offset_ + n] = '\0';
    return *this;
}

ZtStr& ZtStr::stripLeading(bool stopAtNewline) {
    const char* t = chars();
    int k = 0;
    while (t[k] && isSpace(t[k]) && !(stopAtNewline && (t[k] == '\r' || t[k] == '\n'))) ++k;
    return remove(0, k);
}

ZtStr& ZtStr::stripTrailing() {
    int64_t len = length();
    const char* t = chars();
    while (len > 0 && isSpace(t[len - 1])) --len;
    return truncate(static_cast<int>(len));
}

ZtStr& ZtStr::removeWhiteSpace() {
    // One pass that keeps the other characters in order: removing each run
    // where it stands would move the rest of the text once per run.
    const int64_t len = length();
    const char* t = chars();
    int64_t kept = 0;
    while (kept < len && !isSpace(t[kept])) ++kept;
    if (kept == len) return *this;
    std::string rest(t, static_cast<size_t>(kept));
    for (int64_t i = kept; i < len; ++i)
        if (!isSpace(t[i])) rest += t[i];
    return assign(rest.data(), static_cast<int>(rest.size()));
}

// ---------------------------------------------------------------------------
// New strings

ZtStr ZtStr::left(int n) const {
    ZtStr r(*this);
    r.setLength(n);
    return r;
}

ZtStr ZtStr::right(int n) const {
    if (n < 1) return ZtStr("");
    ZtStr r(*this);
    int64_t len = length();
    if (n < len) r.offset_ += len - n;
    return r;
}

ZtStr ZtStr::dropFirst(int n) const { return right(static_cast<int>(length() - n)); }

ZtStr ZtStr::dropLast(int n) const { return left(static_cast<int>(length() - n)); }

ZtStr ZtStr::substrAny(int pos, int n) const {
    if (n < 1) return *this;
    ZtStr r = dropFirst(pos);
    r.setLength(n);
    return r;
}

ZtStr ZtStr::mid(int pos, int n) const {
    int64_t len = length();
    if (pos >= len) return ZtStr("");
    if (n > len - pos) n = static_cast<int>(len - pos);
    if (n == 0) return ZtStr("");
    return substr(pos, n);
}

ZtStr ZtStr::withRemoved(int pos, int n) const {
    ZtStr r(*this);
    r.remove(pos, n);
    return r;
}

namespace {
ZtStr concat(const char* a, int64_t na, const char* b, int64_t nb) {
    ZtStr r;
    r.assign(a, static_cast<int>(na));
    r.insert(static_cast<int>(na), b, static_cast<int>(nb));
    return r;
}
}  // namespace

ZtStr ZtStr::operator+(const char* s) const {
    if (!s) s = "";
    return concat(chars(), length(), s, static_cast<int64_t>(std::strlen(s)));
}

ZtStr ZtStr::operator+(const ZtStr& s) const {
    return concat(chars(), length(), s.chars(), s.length());
}

ZtStr operator+(const char* s, const ZtStr& t) {
    if (!s) s = "";
    return concat(s, static_cast<int64_t>(std::strlen(s)), t.chars(), t.length());
}

// ---------------------------------------------------------------------------
// Numeric conversion

bool ZtStr::toDouble(double* out, bool allowInfNan) const {
    const char* t = chars();
    char* end = nullptr;
    double v = strtod_l(t, &end, ZtCLocale());
    *out = v;
    if (!rep_ || end == t || *end != '\0') return false;
    return allowInfNan || std::isfinite(v);
}

bool ZtStr::toFloat(float* out, bool allowInfNan) const {
    double d;
    bool ok = toDouble(&d, allowInfNan);
    *out = static_cast<float>(d);
    // A finite double beyond the float range would become an infinity.
    return ok && (allowInfNan || std::isfinite(*out));
}

namespace {
bool readLong(const char* t, int base, long* out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(t, &end, base);
    *out = v;
    return end != t && *end == '\0' && errno != ERANGE;
}
}  // namespace

bool ZtStr::toLong(long* out) const {
    bool ok = readLong(chars(), 10, out);
    return ok && rep_;
}

bool ZtStr::toInt(int* out) const {
    long v;
    bool ok = toLong(&v);
    // Values outside the int range fail instead of wrapping round.
    *out = static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
    return ok && v >= INT_MIN && v <= INT_MAX;
}

bool ZtStr::toHex(int* out) const {
    long v;
    bool ok = readLong(chars(), 16, &v) && rep_;
    // Hexadecimal values are 32-bit patterns: up to ffffffff is accepted
    // (as the int with those bits), anything wider fails.
    bool fits = v >= INT_MIN && v <= static_cast<long>(UINT_MAX);
    *out = fits ? static_cast<int>(static_cast<uint32_t>(v))
                : static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
    return ok && fits;
}

// ---------------------------------------------------------------------------
// Collation

void ZtInitCollation() {
    static bool done = false;
    if (done) return;
    const char* env = std::getenv("LANG");
    if (!env) {
        std::fputs("LANG environment variable is not defined!\n", stderr);
    } else {
        char lang[32];
        std::snprintf(lang, sizeof lang, "%s", env);
        if (char* dot = std::strchr(lang, '.')) *dot = '\0';
        if (lang[0] != '\0') {
            if (const char* name = std::setlocale(LC_ALL, "POSIX")) setenv("LANG", name, 1);
        }
    }
    done = true;
}
