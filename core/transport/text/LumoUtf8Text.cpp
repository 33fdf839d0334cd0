#include "core/transport/text/LumoUtf8Text.h"

#include <cstdint>
#include <cstring>

namespace LumoUtf8Text {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Whether [p, p + n) is well-formed UTF-8; `units` gets its length in UTF-16 code units.
bool CountUnits(const unsigned char* p, std::size_t n, qsizetype& units) {
    const unsigned char* const e = p + n;
    qsizetype count = 0;
    while (p < e) {
        if (e - p >= 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            if ((v & kHighBits) == 0) {
                p += 8;
                count += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            ++count;
            continue;
        }
        // The well-formed sequences: the lead byte fixes the length and the second byte's range.
        std::size_t more = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c == 0xE0) {
            more = 2, lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            more = 2;
        } else if (c == 0xED) {
            more = 2, hi = 0x9F;
        } else if (c == 0xF0) {
            more = 3, lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            more = 3;
        } else if (c == 0xF4) {
            more = 3, hi = 0x8F;
        } else {
            return false;
        }
        if (std::size_t(e - p) <= more || p[1] < lo || p[1] > hi) {
            return false;
        }
        for (std::size_t k = 2; k <= more; ++k) {
            if (p[k] < 0x80 || p[k] > 0xBF) {
                return false;
            }
        }
        count += more == 3 ? 2 : 1;
        p += more + 1;
    }
    units = count;
    return true;
}

// Writes the characters of the well-formed [p + start, p + end) so that they end just before `w`;
// `start` is the first byte of a character. Returns where they begin.
char16_t* DecodeBackwards(const unsigned char* p, std::size_t start, std::size_t end, char16_t* w) {
    while (end > start) {
        if (end - start >= 8) {
            std::uint64_t v;
            std::memcpy(&v, p + end - 8, 8);
            if ((v & kHighBits) == 0) {
                for (int k = 1; k <= 8; ++k) {
                    *--w = p[end - std::size_t(k)];
                }
                end -= 8;
                continue;
            }
        }
        if (p[end - 1] < 0x80) {
            *--w = p[--end];
            continue;
        }
        std::size_t lead = end - 1;
        while ((p[lead] & 0xC0) == 0x80) {
            --lead;
        }
        const std::size_t length = end - lead;
        char32_t cp = p[lead] & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (std::size_t k = lead + 1; k < end; ++k) {
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *--w = char16_t(0xDC00 | (cp & 0x3FF));
            *--w = char16_t(0xD800 | (cp >> 10));
        } else {
            *--w = char16_t(cp);
        }
        end = lead;
    }
    return w;
}

} // namespace

QString ToQString(const char* data, std::size_t size) {
    QString out;
    while (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        out.append(QChar(0xFEFF));
        data += 3;
        size -= 3;
    }
    const QString rest = QString::fromUtf8(data, qsizetype(size));
    return out.isEmpty() ? rest : out + rest;
}

QString Take(QByteArray& buffer) {
    qsizetype units = 0;
    if (!CountUnits(reinterpret_cast<const unsigned char*>(buffer.constData()), std::size_t(buffer.size()), units)) {
        // Malformed bytes become U+FFFD as QString reads them; rare enough to take the plain way.
        QString text = ToQString(buffer.constData(), std::size_t(buffer.size()));
        buffer = QByteArray();
        text.squeeze();
        return text;
    }
    QString text(units, Qt::Uninitialized);
    char16_t* w = reinterpret_cast<char16_t*>(text.data()) + units;
    // Steps large enough that giving back the buffer's tail costs nothing worth counting.
    constexpr std::size_t kStep = std::size_t(4) << 20;
    std::size_t end = std::size_t(buffer.size());
    while (end > 0) {
        const auto* p = reinterpret_cast<const unsigned char*>(buffer.constData());
        std::size_t start = end > kStep ? end - kStep : 0;
        while (start > 0 && (p[start] & 0xC0) == 0x80) {
            --start;
        }
        w = DecodeBackwards(p, start, end, w);
        end = start;
        buffer.truncate(qsizetype(end));
        buffer.squeeze();
    }
    buffer = QByteArray();
    return text;
}

} // namespace LumoUtf8Text
