#include "tools/devserver/LumoDevTableReply.h"

#include "platform/rtl/HugePages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The outer Base64 goes out in pieces of at least this many characters: each is encoded while
// the client reads the one before.
constexpr qsizetype kPiece = 256 * 1024;
// A long reply's inner Base64 is kept in blocks of about this size, each taken once with room for
// a piece more: a text grown whole would be copied at every doubling of its room, and each copy
// would touch fresh memory.
constexpr qsizetype kBlock = 16 * 1024 * 1024;
constexpr qsizetype kBlockRoom = kBlock + 1024 * 1024;
// A piece of text at least this long starts the encoding thread.
constexpr qsizetype kHandOver = 128 * 1024;
// What a long reply holds beside its Base64 while it is made.
constexpr qsizetype kLongSlack = 3 * 1024 * 1024;

// The two characters of each 12 bits, so that three bytes take two look-ups.
constexpr std::array<std::array<char, 2>, 4096> kPairs = [] {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
    return pairs;
}();

// Four characters for each three bytes of AIn, at AOut.
char* PlainTriples(char* AOut, const unsigned char* AIn, qsizetype ACount) {
    for (qsizetype i = 0; i < ACount; ++i, AIn += 3, AOut += 4) {
        const unsigned bits = unsigned(AIn[0]) << 16 | unsigned(AIn[1]) << 8 | AIn[2];
        std::memcpy(AOut, kPairs[bits >> 12].data(), 2);
        std::memcpy(AOut + 2, kPairs[bits & 0xfff].data(), 2);
    }
    return AOut;
}

#if defined(__x86_64__)
// As PlainTriples, four triples at a time in one vector register: the bytes are spread so that
// each 32-bit lane holds one triple's 6-bit groups, and each group is turned into its character
// by adding the offset of its range of the alphabet.
__attribute__((target("ssse3"))) char* VectorTriples(char* AOut, const unsigned char* AIn, qsizetype ACount) {
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    qsizetype i = 0;
    // Each step reads 16 bytes and takes 12 of them: it stops while 16 are still there.
    for (; ACount - i >= 6; i += 4, AIn += 12, AOut += 16) {
        const __m128i in = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(AIn)), spread);
        const __m128i first =
            _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
        const __m128i second =
            _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
        const __m128i groups = _mm_or_si128(first, second);
        // The range of each group: 13 below 26 (capitals), 0 for the small letters, 1-10 for the
        // digits, 11 for '+', 12 for '/'.
        __m128i range = _mm_subs_epu8(groups, _mm_set1_epi8(51));
        range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), groups), _mm_set1_epi8(13)));
        const __m128i text = _mm_add_epi8(_mm_shuffle_epi8(offsets, range), groups);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut), text);
    }
    return PlainTriples(AOut, AIn, ACount - i);
}
#endif

char* Triples(char* AOut, const unsigned char* AIn, qsizetype ACount) {
#if defined(__x86_64__)
    static const bool vector = __builtin_cpu_supports("ssse3");
    if (vector)
        return VectorTriples(AOut, AIn, ACount);
#endif
    return PlainTriples(AOut, AIn, ACount);
}

// AOut grown by ASize bytes (its room doubling, so a long reply is copied a few times only); where
// they start.
char* Grow(QByteArray& AOut, qsizetype ASize) {
    const qsizetype at = AOut.size();
    if (at + ASize > AOut.capacity()) {
        AOut.reserve(std::max(2 * AOut.capacity(), at + ASize));
        platform::AdviseHugePages(AOut.data(), AOut.capacity());
    }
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

TLumoDevTableReply::TLumoDevTableReply(const char* AKey, TByteBudget* ABudget)
    : FBudget(ABudget), FShare(std::make_shared<TBudgetShare>()), FHead(QByteArrayLiteral("{\"") + AKey + "\":\"") {}

TLumoDevTableReply::~TLumoDevTableReply() { Stop(); }

void TLumoDevTableReply::Encode(const QByteArray& AText) {
    FInner.Write(AText.constData(), AText.size());
    if (FInnerText.size() >= kBlock) {
        FInnerBlocks.append(std::exchange(FInnerText, {}));
        NewBlock();
    }
}

void TLumoDevTableReply::NewBlock() {
    FInnerText.reserve(kBlockRoom);
    platform::AdviseHugePages(FInnerText.data(), FInnerText.capacity());
}

void TLumoDevTableReply::Append(QByteArray& AText) {
    // The Base64 of the piece, and of the bytes carried over from the one before, is counted
    // before it is made.
    if (FBudget && !FShare->Grow(*FBudget, (AText.size() + 2) / 3 * 4 + 4)) {
        AText.resize(0);
        throw TOverBudget();
    }
    // A short reply is encoded here: a thread of its own would cost more than it saves. Without
    // a thread to be had, so is a long one.
    if (!FWorker.joinable() && (AText.size() < kHandOver || !StartWorker())) {
        Encode(AText);
        AText.resize(0);
        return;
    }
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [this] { return !FWaiting || FFailure; });
    if (FFailure) { // Finish tells why
        AText.resize(0);
        return;
    }
    FHanded.swap(AText);
    FWaiting = true;
    FChanged.notify_all();
}

bool TLumoDevTableReply::StartWorker() {
    if (FAlone)
        return false;
    // A long reply also holds what its bytes do not show: the huge page of its block being
    // written, the piece handed over and the one being encoded.
    if (FBudget && !FShare->Grow(*FBudget, kLongSlack))
        throw TOverBudget();
    // The reply is a long one: its first block is taken whole at once too.
    if (FInnerText.capacity() < kBlockRoom)
        NewBlock();
    try {
        FWorker = std::thread([this] { Work(); });
        return true;
    } catch (const std::system_error&) {
        FAlone = true;
        return false;
    }
}

void TLumoDevTableReply::Work() {
    try {
        QByteArray piece;
        std::unique_lock lock(FLock);
        while (true) {
            FChanged.wait(lock, [this] { return FWaiting || FStopping; });
            if (!FWaiting)
                return;
            piece.resize(0);
            piece.swap(FHanded); // the caller gets the emptied one to write into
            FWaiting = false;
            FChanged.notify_all();
            lock.unlock();
            Encode(piece);
            lock.lock();
        }
    } catch (...) {
        // Nothing more is encoded: the caller no longer waits for a piece to be taken.
        std::lock_guard lock(FLock);
        FFailure = std::current_exception();
        FWaiting = false;
        FChanged.notify_all();
    }
}

void TLumoDevTableReply::Stop() {
    if (!FWorker.joinable())
        return;
    {
        std::lock_guard lock(FLock);
        FStopping = true;
        FChanged.notify_all();
    }
    FWorker.join();
}

bool TLumoDevTableReply::WriteOuter(const QList<QByteArray>& AParts, const TScriptedReply::TSink& ASink) {
    constexpr qsizetype kPieceBytes = kPiece / 4 * 3;
    QByteArray piece;
    piece.reserve(2 * kPiece);
    TEncoder encoder(piece);
    for (const QByteArray& part : AParts)
        for (qsizetype at = 0; at < part.size(); at += kPieceBytes) {
            encoder.Write(part.constData() + at, std::min(kPieceBytes, part.size() - at));
            if (piece.size() >= kPiece) {
                if (!ASink(piece.constData(), piece.size()))
                    return false;
                piece.resize(0);
            }
        }
    encoder.Finish();
    return piece.isEmpty() || ASink(piece.constData(), piece.size());
}

TScriptedReply TLumoDevTableReply::Reply(long long ARecordCount) {
    Stop();
    if (FFailure)
        std::rethrow_exception(FFailure);
    FInner.Finish();
    QList<QByteArray> parts = std::exchange(FInnerBlocks, {});
    parts.prepend(FHead);
    parts.append(std::exchange(FInnerText, {}));
    parts.append("\",\"RecordCount\":" + QByteArray::number(ARecordCount) + '}');
    qint64 bytes = 0;
    for (const QByteArray& part : parts)
        bytes += part.size();
    // The outer pieces are made in a room of their own while the reply is sent.
    if (FBudget && !FShare->Grow(*FBudget, 2 * kPiece + FHead.size() + parts.last().size()))
        throw TOverBudget();
    return TScriptedReply::Written(
        200, {(bytes + 2) / 3 * 4,
              [parts, share = FShare](const TScriptedReply::TSink& ASink) { return WriteOuter(parts, ASink); }});
}

QByteArray TLumoDevTableReply::Finish(long long ARecordCount) { return Reply(ARecordCount).WholeBody(); }
