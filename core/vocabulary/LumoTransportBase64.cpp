#include "core/vocabulary/LumoTransportBase64.h"

#include <openssl/evp.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace LumoTransportBase64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::uint8_t, 256> MakeTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) {
        v = 0xFF;
    }
    for (int i = 0; i < 64; ++i) {
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return t;
}

constexpr std::array<std::uint8_t, 256> kTable = MakeTable();

#if defined(__x86_64__) || defined(__i386__)
#define LUMO_BASE64_X86 1

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// 32 characters a step (Muła and Lemire's way): each is checked against the alphabet by two
// table look-ups on its nibbles, turned into its six bits, and the bits are packed into 24 bytes.
// Each step stores 32 bytes, so it runs while `room` bytes of output are left for that; it also
// reads a step whole before it writes, so `out` may trail `s` in the same buffer. Returns the
// characters decoded, or -1 at a character outside the alphabet ("=" included).
__attribute__((target("avx2"))) std::ptrdiff_t DecodeAvx2(unsigned char* out, const unsigned char* s, std::size_t n,
                                                          std::size_t room) {
    const __m256i lutLo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                                           0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                           0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lutHi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                                             -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i mask2F = _mm256_set1_epi8(0x2F);
    const __m256i mergeBytes = _mm256_set1_epi32(0x01400140);
    const __m256i mergeWords = _mm256_set1_epi32(0x00011000);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                           9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1);
    std::size_t i = 0;
    std::size_t written = 0;
    while (i + 32 <= n && written + 32 <= room) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i hiNibbles = _mm256_and_si256(_mm256_srli_epi32(in, 4), mask2F);
        const __m256i lo = _mm256_shuffle_epi8(lutLo, _mm256_and_si256(in, mask2F));
        const __m256i hi = _mm256_shuffle_epi8(lutHi, hiNibbles);
        if (!_mm256_testz_si256(lo, hi)) {
            return -1;
        }
        const __m256i slash = _mm256_cmpeq_epi8(in, mask2F);
        const __m256i bits = _mm256_add_epi8(in, _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(slash, hiNibbles)));
        const __m256i words = _mm256_madd_epi16(_mm256_maddubs_epi16(bits, mergeBytes), mergeWords);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, order), gather);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + written), packed);
        i += 32;
        written += 24;
    }
    return static_cast<std::ptrdiff_t>(i);
}
#endif

std::size_t EncodedSize(std::size_t n) { return (n + 2) / 3 * 4; }

void EncodeTo(char* out, const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    if (n - i == 1) {
        const std::uint32_t v = std::uint32_t(p[i]) << 16;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = '=';
        *out++ = '=';
    } else if (n - i == 2) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8);
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = '=';
    }
}

// Decoded size, or -1 when the text is not strict Base64 as far as length and padding go.
std::ptrdiff_t DecodedSize(const char* text, std::size_t n) {
    if (n % 4 != 0) {
        return -1;
    }
    std::size_t pad = 0;
    if (n > 0 && text[n - 1] == '=') {
        pad = (text[n - 2] == '=') ? 2 : 1;
    }
    return static_cast<std::ptrdiff_t>(n / 4 * 3 - pad);
}

// `out` may be `text` itself: every group is read before its bytes are written, and the written
// bytes never pass the read ones.
bool DecodeTo(char* out, const char* text, std::size_t n) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t pad = 0;
    if (n > 0 && s[n - 1] == '=') {
        pad = (s[n - 2] == '=') ? 2 : 1;
    }
    const std::size_t full = pad ? n - 4 : n;
    std::size_t i = 0;
    // All but the last group go 32 characters a step where the processor can, the rest of them
    // through OpenSSL's decoder, the fastest at hand.
    const std::size_t bulk = full >= 4 ? full - 4 : 0;
#ifdef LUMO_BASE64_X86
    if (bulk >= 64 && HasAvx2()) {
        const std::ptrdiff_t done = DecodeAvx2(reinterpret_cast<unsigned char*>(out), s, bulk, n / 4 * 3 - pad);
        if (done < 0) {
            return false;
        }
        i = static_cast<std::size_t>(done);
        out += i / 4 * 3;
    }
#endif
    // OpenSSL's decoder is lenient where this text is strict: it takes "=" anywhere as a zero and
    // trims white space at either end. So its part must hold no "=" and begin and end with a
    // letter of the alphabet; white space or any other character inside it makes it fail.
    if (i < bulk && std::memchr(s + i, '=', bulk - i)) {
        return false;
    }
    // In place the decoder writes into a small buffer of its own first: it makes no promise
    // about overlapping input and output.
    const auto from = reinterpret_cast<std::uintptr_t>(text);
    const auto to = reinterpret_cast<std::uintptr_t>(out);
    const bool inPlace = to < from + n && from < to + n;
    constexpr std::size_t kPiece = std::size_t(1) << 30; // the decoder counts in int
    constexpr std::size_t kInPlacePiece = std::size_t(1) << 15;
    alignas(64) unsigned char bounce[kInPlacePiece / 4 * 3];
    while (i < bulk) {
        const std::size_t piece = std::min(inPlace ? kInPlacePiece : kPiece, bulk - i);
        unsigned char* into = inPlace ? bounce : reinterpret_cast<unsigned char*>(out);
        if (kTable[s[i]] & 0x80 || kTable[s[i + piece - 1]] & 0x80 ||
            EVP_DecodeBlock(into, s + i, static_cast<int>(piece)) != static_cast<int>(piece / 4 * 3)) {
            return false;
        }
        if (inPlace) {
            std::memcpy(out, bounce, piece / 4 * 3);
        }
        out += piece / 4 * 3;
        i += piece;
    }
    for (; i < full; i += 4) {
        const std::uint32_t a = kTable[s[i]], b = kTable[s[i + 1]], c = kTable[s[i + 2]], d = kTable[s[i + 3]];
        if ((a | b | c | d) & 0x80) {
            return false;
        }
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        *out++ = static_cast<char>(v >> 16);
        *out++ = static_cast<char>(v >> 8);
        *out++ = static_cast<char>(v);
    }
    if (pad) {
        const std::uint32_t a = kTable[s[i]], b = kTable[s[i + 1]];
        const std::uint32_t c = pad == 2 ? 0 : kTable[s[i + 2]];
        if ((a | b | c) & 0x80) {
            return false;
        }
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6);
        *out++ = static_cast<char>(v >> 16);
        if (pad == 1) {
            *out++ = static_cast<char>(v >> 8);
        }
    }
    return true;
}

} // namespace

QByteArray Encode(QByteArrayView bytes) {
    QByteArray out(static_cast<qsizetype>(EncodedSize(static_cast<std::size_t>(bytes.size()))), Qt::Uninitialized);
    EncodeTo(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::size_t>(bytes.size()));
    return out;
}

void EncodeAppend(std::string& out, const char* data, std::size_t size) {
    const std::size_t at = out.size();
    out.resize(at + EncodedSize(size));
    EncodeTo(out.data() + at, reinterpret_cast<const unsigned char*>(data), size);
}

bool Decode(QByteArrayView text, QByteArray& out) {
    const std::ptrdiff_t size = DecodedSize(text.data(), static_cast<std::size_t>(text.size()));
    if (size < 0) {
        return false;
    }
    out = QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized);
    return DecodeTo(out.data(), text.data(), static_cast<std::size_t>(text.size()));
}

bool DecodeInPlace(QByteArray& text) {
    const std::ptrdiff_t size = DecodedSize(text.constData(), static_cast<std::size_t>(text.size()));
    if (size < 0) {
        return false;
    }
    char* data = text.data();
    if (!DecodeTo(data, data, static_cast<std::size_t>(text.size()))) {
        return false;
    }
    text.truncate(static_cast<qsizetype>(size));
    return true;
}

bool DecodeAppend(const char* text, std::size_t size, std::string& out) {
    const std::ptrdiff_t n = DecodedSize(text, size);
    if (n < 0) {
        return false;
    }
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    return DecodeTo(out.data() + at, text, size);
}

} // namespace LumoTransportBase64
