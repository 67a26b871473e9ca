#include "base/ZtBlockMarks.h"

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZT_HAVE_AVX2_SEARCH 1
#include <immintrin.h>
#endif

namespace {

#ifdef __SSE2__
// Sixteen bytes a round: each mark in a register of its own, compared in
// two independent halves joined at the end.
const char* findBlockMarkSse2(const char* p, const char* end) {
    const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}');
    const __m128i hash = _mm_set1_epi8('#'), cr = _mm_set1_epi8('\r');
    const __m128i backslash = _mm_set1_epi8('\\'), zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i braces =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close));
        const __m128i lineMarks =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, hash), _mm_cmpeq_epi8(bytes, cr));
        const __m128i others =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmpeq_epi8(bytes, zero));
        const __m128i found = _mm_or_si128(_mm_or_si128(braces, lineMarks), others);
        if (const int bits = _mm_movemask_epi8(found))
            return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
    return ZtFindBlockMarkBytewise(p, end);
}
#endif

#ifdef ZT_HAVE_AVX2_SEARCH
// The block marks among 32 bytes as the set bytes of the result. Each byte
// is classed twice, by its low and by its high four bits (a table look-up
// each), and is a mark when the two classes share a bit: bit 1 for the
// high half 0 ('\0' and '\r'), 2 for 2 ('#'), 4 for 5 ('\\'), 8 for 7
// ('{' and '}'); the low halves 0, 3, 0xb, 0xc and 0xd carry the bits of
// the marks that end in them. Bytes of 0x80 and above class as nothing.
__attribute__((target("avx2"))) inline __m256i blockMarks32(__m256i bytes) {
    const __m256i lowClasses = _mm256_setr_epi8(1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 8, 4, 9, 0, 0,  //
                                                1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 8, 4, 9, 0, 0);
    const __m256i highClasses = _mm256_setr_epi8(1, 0, 2, 0, 0, 4, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                 1, 0, 2, 0, 0, 4, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i halfMask = _mm256_set1_epi8(0x0f);
    const __m256i low = _mm256_shuffle_epi8(lowClasses, _mm256_and_si256(bytes, halfMask));
    const __m256i high =
        _mm256_shuffle_epi8(highClasses, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halfMask));
    return _mm256_and_si256(low, high);
}

// The positions of the marks of blockMarks32 as the bits of a word.
__attribute__((target("avx2"))) inline uint32_t markBits(__m256i marks) {
    return ~static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(marks, _mm256_setzero_si256())));
}

// 64 bytes a round, about twice the pace of the SSE2 search, which took
// ~7% of reading a large model file.
__attribute__((target("avx2"))) const char* findBlockMarkAvx2(const char* p, const char* end) {
    for (; end - p >= 64; p += 64) {
        const __m256i first = blockMarks32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        const __m256i second =
            blockMarks32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
        const __m256i either = _mm256_or_si256(first, second);
        if (!_mm256_testz_si256(either, either)) {
            const uint64_t bits = markBits(first) | uint64_t(markBits(second)) << 32;
            return p + __builtin_ctzll(bits);
        }
    }
    for (; end - p >= 32; p += 32)
        if (const uint32_t bits =
                markBits(blockMarks32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)))))
            return p + __builtin_ctz(bits);
    return ZtFindBlockMarkBytewise(p, end);
}

bool haveAvx2() {
    static const bool have = [] {
        // Asked for once, possibly before the start-up code that would have
        // looked at the processor ran.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}
#endif

}  // namespace

const char* ZtFindBlockMarkBytewise(const char* p, const char* end) {
    while (p < end && !ZtIsBlockMark(*p))
        ++p;
    return p;
}

ZtBlockMarkSearch ZtBlockMarkSearchSse2() {
#ifdef __SSE2__
    return findBlockMarkSse2;
#else
    return nullptr;
#endif
}

ZtBlockMarkSearch ZtBlockMarkSearchAvx2() {
#ifdef ZT_HAVE_AVX2_SEARCH
    if (haveAvx2())
        return findBlockMarkAvx2;
#endif
    return nullptr;
}

// Lines of numbers hold no mark, so that most lines of a large block are
// passed over 64 or sixteen bytes at a time.
const char* ZtFindBlockMark(const char* p, const char* end) {
#ifdef ZT_HAVE_AVX2_SEARCH
    if (haveAvx2())
        return findBlockMarkAvx2(p, end);
#endif
#ifdef __SSE2__
    return findBlockMarkSse2(p, end);
#else
    return ZtFindBlockMarkBytewise(p, end);
#endif
}
