#pragma once

// The search for the end of a plain run inside a JSON string: the first '"', '\\' or control
// character (below 0x20). Strings are most of a reply's bytes (a table text is one string of tens
// of megabytes), so the search goes 32 or 16 bytes a step where the processor can, 8 elsewhere.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace LumoJsonScan {

// The first stop in [p, end), or end when there is none. Chosen once, for this processor.
const char* FindStop(const char* p, const char* end);

// The same for runs that are mostly short (keys, table cells): their first 16 bytes are looked at
// in line, and only a longer run goes on to FindStop.
inline const char* FindStopShort(const char* p, const char* end) {
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                         _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) {
            return p + __builtin_ctz(mask);
        }
        p += 16;
    }
#endif
    return FindStop(p, end);
}

// The ways FindStop may go, each usable on its own (tests compare them); Avx2 only where
// HasAvx2(), Sse2 only where HasSse2().
const char* FindStopWords(const char* p, const char* end);
const char* FindStopSse2(const char* p, const char* end);
const char* FindStopAvx2(const char* p, const char* end);
bool HasSse2();
bool HasAvx2();

} // namespace LumoJsonScan
