#include "core/vocabulary/LumoTransportBase64.h"

#include <openssl/evp.h>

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

bool DecodeTo(char* out, const char* text, std::size_t n) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t pad = 0;
    if (n > 0 && s[n - 1] == '=') {
        pad = (s[n - 2] == '=') ? 2 : 1;
    }
    const std::size_t full = pad ? n - 4 : n;
    std::size_t i = 0;
    // All but the last group go through OpenSSL's decoder, the fastest at hand. It is lenient
    // where this text is strict: it takes "=" anywhere as a zero and trims white space at either
    // end. So that bulk must hold no "=" and begin and end with a letter of the alphabet; white
    // space or any other character inside it makes the decoder fail.
    const std::size_t bulk = full >= 4 ? full - 4 : 0;
    if (bulk > 0 && std::memchr(s, '=', bulk)) {
        return false;
    }
    constexpr std::size_t kPiece = std::size_t(1) << 30; // the decoder counts in int
    while (i < bulk) {
        const std::size_t piece = std::min(kPiece, bulk - i);
        if (kTable[s[i]] & 0x80 || kTable[s[i + piece - 1]] & 0x80 ||
            EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out), s + i, static_cast<int>(piece)) !=
                static_cast<int>(piece / 4 * 3)) {
            return false;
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
