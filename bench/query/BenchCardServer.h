#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

#include <atomic>

// The loopback server the card query benchmarks talk to: it holds a number of cards and answers
// the card query with a page of them, or with all of them when all are asked for (the export)
// or when SetFullPages(true) was called (re-queries of a large reply).
class TBenchCardServer : public TLoopbackHttpServer {
public:
    // AEscapedSlashes: the replies' JSON escapes every "/" ("\/").
    explicit TBenchCardServer(int ACards, bool AEscapedSlashes = false);

    void SetFullPages(bool AFull) { FFullPages = AFull; }
    // AShifting: each page answered holds the cards after those of the page before (texts a grid
    // has not shown yet); otherwise every page holds the first cards.
    void SetShiftingPages(bool AShifting) { FShiftingPages = AShifting; }
    // Size of the reply that carries every card, as sent.
    qsizetype FullReplySize() const { return FFull.Body.size(); }

    static QString OlderBase(quint16 APort);

private:
    TScriptedReply Answer(const TRecordedRequest& ARequest) const;

    int FCards;
    bool FEscapedSlashes;
    TScriptedReply FFull;
    std::atomic<bool> FFullPages{false};
    std::atomic<bool> FShiftingPages{false};
    mutable std::atomic<int> FPagesServed{0};
};
