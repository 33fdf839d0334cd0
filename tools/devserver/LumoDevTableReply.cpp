#include "tools/devserver/LumoDevTableReply.h"

#include <algorithm>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qsizetype kChunk = 64 * 1024;

// Four characters for each three bytes of AIn, at AOut.
char* Triples(char* AOut, const unsigned char* AIn, qsizetype ACount) {
    for (qsizetype i = 0; i < ACount; ++i, AIn += 3, AOut += 4) {
        AOut[0] = kAlphabet[AIn[0] >> 2];
        AOut[1] = kAlphabet[((AIn[0] & 3) << 4) | (AIn[1] >> 4)];
        AOut[2] = kAlphabet[((AIn[1] & 15) << 2) | (AIn[2] >> 6)];
        AOut[3] = kAlphabet[AIn[2] & 63];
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
