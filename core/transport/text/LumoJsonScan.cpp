/*
 * Finds the first quote, backslash or control character in a byte range. FindStop calls through
 * gFind, which starts at Resolve; the first search there picks a routine for the processor, stores
 * it and runs it, so later searches go straight to that routine. The wider routines test whole
 * blocks and hand the remainder to a narrower one, ending in FindStopBytes, so the choice changes
 * the speed and not the answer.
 */
#include "core/transport/text/LumoJsonScan.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define LUMO_JSON_SCAN_X86 1
#include <immintrin.h>
#endif

namespace LumoJsonScan {

namespace {

// 1: ends a plain run ('"', '\\' or a control character).
constexpr std::array<std::uint8_t, 256> MakeStop() {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 0x20; ++i) {
        t[static_cast<std::size_t>(i)] = 1;
    }
    t['"'] = 1;
    t['\\'] = 1;
    return t;
}
constexpr std::array<std::uint8_t, 256> kStop = MakeStop();

const char* FindStopBytes(const char* p, const char* end) {
    // Plain char may be signed, so without the cast a UTF-8 byte such as 0xC3 would become a
    // negative index.
    while (p != end && !kStop[static_cast<unsigned char>(*p)]) {
        ++p;
    }
    return p;
}

// Whether any of the 8 bytes is '"', '\\' or a control character (bit tricks on one word).
bool HasStop8(std::uint64_t v) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    const std::uint64_t quote = v ^ (ones * '"');
    const std::uint64_t slash = v ^ (ones * '\\');
    // The XOR made a matching byte zero, and 0x00 - 1 sets its high bit. A borrow can also mark a
    // byte above a real match, but never a word without one, so the result tells whether there is
    // a stop, not where.
    const std::uint64_t zeroQuote = (quote - ones) & ~quote & high;
    const std::uint64_t zeroSlash = (slash - ones) & ~slash & high;
    // 0x1F - 0x20 wraps to 0xFF and counts, 0x20 gives 0 and does not; ~v drops bytes from 0x80
    // up.
    const std::uint64_t control = (v - ones * 0x20) & ~v & high;
    return (zeroQuote | zeroSlash | control) != 0;
}

#ifdef LUMO_JSON_SCAN_X86
__attribute__((target("sse2"))) const char* Sse2(const char* p, const char* end) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A byte is a control character when the unsigned minimum of it and 0x1F is the byte.
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)),
                                         _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) {
            // Bit i stands for byte i, so the lowest set bit is the earliest stop: mask 0x24 gives
            // p + 2.
            return p + __builtin_ctz(mask);
        }
        p += 16;
    }
    return FindStopBytes(p, end);
}

__attribute__((target("avx2"))) const char* Avx2(const char* p, const char* end) {
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i slash = _mm256_set1_epi8('\\');
    const __m256i control = _mm256_set1_epi8(0x1F);
    while (end - p >= 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i hit = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, quote), _mm256_cmpeq_epi8(v, slash)),
                                            _mm256_cmpeq_epi8(_mm256_min_epu8(v, control), v));
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
        if (mask != 0) {
            return p + __builtin_ctz(mask);
        }
        p += 32;
    }
    // At most 31 bytes remain: 60 bytes without a stop take one step of 32, one of 16 in Sse2,
    // then 12 single bytes.
    return Sse2(p, end);
}
#endif

using TFind = const char* (*)(const char*, const char*);

TFind Choose() {
#ifdef LUMO_JSON_SCAN_X86
    __builtin_cpu_init(); // this may run before the compiler's own start-up code
    if (__builtin_cpu_supports("avx2")) {
        return &Avx2;
    }
    if (__builtin_cpu_supports("sse2")) {
        return &Sse2;
    }
#endif
    return &FindStopWords;
}

const char* Resolve(const char* p, const char* end);

// Constant-initialised, so that a search during another unit's start-up finds it set: the first
// search makes the choice.
std::atomic<TFind> gFind{&Resolve};

const char* Resolve(const char* p, const char* end) {
    const TFind find = Choose();
    // Threads racing here store the same choice, and the pointer publishes no other data, so
    // relaxed order is enough.
    gFind.store(find, std::memory_order_relaxed);
    return find(p, end);
}

} // namespace

const char* FindStop(const char* p, const char* end) { return gFind.load(std::memory_order_relaxed)(p, end); }

const char* FindStopWords(const char* p, const char* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (HasStop8(word)) {
            // The byte loop rescans this word to find the exact place, which also makes the result
            // independent of byte order.
            break;
        }
        p += 8;
    }
    return FindStopBytes(p, end);
}

bool HasSse2() {
#ifdef LUMO_JSON_SCAN_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

bool HasAvx2() {
#ifdef LUMO_JSON_SCAN_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

const char* FindStopSse2(const char* p, const char* end) {
#ifdef LUMO_JSON_SCAN_X86
    return Sse2(p, end);
#else
    return FindStopWords(p, end);
#endif
}

const char* FindStopAvx2(const char* p, const char* end) {
#ifdef LUMO_JSON_SCAN_X86
    return Avx2(p, end);
#else
    return FindStopWords(p, end);
#endif
}

} // namespace LumoJsonScan
