#include "tools/devserver/LumoDevTableReply.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qsizetype kChunk = 64 * 1024;

// The two characters of each 12 bits, so that three bytes take two look-ups.
constexpr std::array<std::array<char, 2>, 4096> kPairs = [] {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
    return pairs;
}();

// Four characters for each three bytes of AIn, at AOut.
char* Triples(char* AOut, const unsigned char* AIn, qsizetype ACount) {
    for (qsizetype i = 0; i < ACount; ++i, AIn += 3, AOut += 4) {
        const unsigned bits = unsigned(AIn[0]) << 16 | unsigned(AIn[1]) << 8 | AIn[2];
        std::memcpy(AOut, kPairs[bits >> 12].data(), 2);
        std::memcpy(AOut + 2, kPairs[bits & 0xfff].data(), 2);
    }
    return AOut;
}

// AOut grown by ASize bytes (its room doubling, so a long reply is copied a few times only); where
// they start.
char* Grow(QByteArray& AOut, qsizetype ASize) {
    const qsizetype at = AOut.size();
    if (at + ASize > AOut.capacity())
        AOut.reserve(std::max(2 * AOut.capacity(), at + ASize));
    AOut.resize(at + ASize);
    return AOut.data() + at;
}

} // namespace

void TLumoDevTableReply::TEncoder::Write(const char* AData, qsizetype ASize) {
    const auto* in = reinterpret_cast<const unsigned char*>(AData);
    const unsigned char* end = in + ASize;
    while (FCarried > 0 && FCarried < 3 && in < end)
        FCarry[FCarried++] = *in++;
    if (FCarried == 3) {
        Triples(Grow(FOut, 4), FCarry, 1);
        FCarried = 0;
    }
    const qsizetype whole = (end - in) / 3;
    Triples(Grow(FOut, whole * 4), in, whole);
    in += whole * 3;
    while (in < end)
        FCarry[FCarried++] = *in++;
}

void TLumoDevTableReply::TEncoder::Finish() {
    if (FCarried == 0)
        return;
    const unsigned char last[3] = {FCarry[0], FCarried > 1 ? FCarry[1] : (unsigned char)0, 0};
    char* quad = Grow(FOut, 4);
    Triples(quad, last, 1);
    if (FCarried == 1)
        quad[2] = '=';
    quad[3] = '=';
    FCarried = 0;
}

TLumoDevTableReply::TLumoDevTableReply(const char* AKey) {
    const QByteArray head = QByteArrayLiteral("{\"") + AKey + "\":\"";
    WriteOuter(head.constData(), head.size());
}

void TLumoDevTableReply::FlushInner() {
    WriteOuter(FInnerText.constData(), FInnerText.size());
    FInnerText.resize(0);
}

void TLumoDevTableReply::Append(const char* AData, qsizetype ASize) {
    FInner.Write(AData, ASize);
    if (FInnerText.size() >= kChunk)
        FlushInner();
}

QByteArray TLumoDevTableReply::Finish(long long ARecordCount) {
    FInner.Finish();
    FlushInner();
    const QByteArray tail = "\",\"RecordCount\":" + QByteArray::number(ARecordCount) + '}';
    WriteOuter(tail.constData(), tail.size());
    FOuter.Finish();
    return std::move(FBody);
}
