#pragma once

#include "tools/loopback/ByteBudget.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// A query's reply in the transport text: {"KEY":"<rows>","RecordCount":N}, Base64, where <rows>
// is the Base64 of the rows' JSON array. The rows' JSON text is encoded into the inner Base64 as
// it comes, so the rows are never held as a tree nor their text whole; only the inner Base64 is
// kept. The outer Base64 is made piece by piece while the reply is sent (its length follows from
// the inner text's), so the reply of every card of a holder is never held whole either and its
// encoding goes on while the client reads what came before. Once the text comes in long pieces,
// they are encoded on a thread of the reply's own while the caller writes the next one.
//
// Given a budget, the reply counts against it what it holds (the inner Base64 as it grows and the
// room of the outer pieces) until it is sent and gone, so that the replies being made and sent
// to many slow readers at once hold a bounded number of bytes; a reply that would take the budget
// past its limit (while others hold some of it) is given up (TOverBudget) at once.
class TLumoDevTableReply {
public:
    // Raised by Append and Reply when the budget has no room for more of the reply.
    class TOverBudget : public std::exception {
    public:
        const char* what() const noexcept override { return "the replies being sent hold all the room they may"; }
    };

    explicit TLumoDevTableReply(const char* AKey, TByteBudget* ABudget = nullptr);
    ~TLumoDevTableReply();
    TLumoDevTableReply(const TLumoDevTableReply&) = delete;
    TLumoDevTableReply& operator=(const TLumoDevTableReply&) = delete;

    // More of the rows' JSON array text: AText's bytes are taken, and AText is left empty (with
    // room for the next piece). Raises TOverBudget when their Base64 does not fit the budget.
    void Append(QByteArray& AText);
    // The reply, with the number of every matching row; its body is written as it is sent. What
    // it holds counts against the budget until the reply (every copy) is gone.
    TScriptedReply Reply(long long ARecordCount);
    // The reply's body whole.
    QByteArray Finish(long long ARecordCount);

private:
    // Standard Base64 with padding, written to its output as the bytes come.
    class TEncoder {
    public:
        explicit TEncoder(QByteArray& AOut) : FOut(AOut) {}
        void Write(const char* AData, qsizetype ASize);
        void Finish();

    private:
        QByteArray& FOut;
        unsigned char FCarry[3] = {};
        int FCarried = 0;
    };

    // The outer Base64 of AParts one after another, to ASink in pieces.
    static bool WriteOuter(const QList<QByteArray>& AParts, const TScriptedReply::TSink& ASink);
    // The inner Base64 of more text, on the encoding thread once it runs.
    void Encode(const QByteArray& AText);
    // Room for a whole block of the inner Base64 in FInnerText.
    void NewBlock();
    // Starts the encoding thread: false when none can be had.
    bool StartWorker();
    // The encoding thread: the pieces handed over, one after another, until the reply is finished.
    void Work();
    // Ends the encoding thread once it has encoded what was handed over.
    void Stop();

    TByteBudget* FBudget;                 // none: nothing is counted
    std::shared_ptr<TBudgetShare> FShare; // what the reply holds of FBudget, handed to its writer
    QByteArray FHead;                     // the outer text before the inner Base64
    QList<QByteArray> FInnerBlocks;       // the inner Base64 so far, in blocks that are never copied again
    QByteArray FInnerText;                // and the block being written
    TEncoder FInner{FInnerText};

    std::thread FWorker;
    bool FAlone = false; // no encoding thread could be had
    std::mutex FLock;
    std::condition_variable FChanged;
    QByteArray FHanded;          // the piece waiting for the encoding thread, or an empty one to write into
    bool FWaiting = false;       // FHanded holds a piece
    bool FStopping = false;      // no more pieces come
    std::exception_ptr FFailure; // what stopped the encoding thread's work, under FLock until it ends
};
