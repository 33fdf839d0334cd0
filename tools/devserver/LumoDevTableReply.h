#pragma once

#include <QByteArray>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

// A query's reply in the transport text: {"KEY":"<rows>","RecordCount":N}, Base64, where <rows>
// is the Base64 of the rows' JSON array. The rows' JSON text is encoded as it comes, into the
// inner Base64 and straight on into the outer one, so neither the rows nor the inner text is ever
// held whole: the reply of every card of a holder takes the memory of the reply alone. Once the
// text comes in long pieces, they are encoded on a thread of the reply's own while the caller
// writes the next one.
class TLumoDevTableReply {
public:
    explicit TLumoDevTableReply(const char* AKey);
    ~TLumoDevTableReply();
    TLumoDevTableReply(const TLumoDevTableReply&) = delete;
    TLumoDevTableReply& operator=(const TLumoDevTableReply&) = delete;

    // More of the rows' JSON array text: AText's bytes are taken, and AText is left empty (with
    // room for the next piece).
    void Append(QByteArray& AText);
    // The reply's body, with the number of every matching row.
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

    void WriteOuter(const char* AData, qsizetype ASize) { FOuter.Write(AData, ASize); }
    void FlushInner();
    // The inner and the outer Base64 of more text, on the encoding thread once it runs.
    void Encode(const QByteArray& AText);
    // Starts the encoding thread: false when none can be had.
    bool StartWorker();
    // The encoding thread: the pieces handed over, one after another, until the reply is finished.
    void Work();
    // Ends the encoding thread once it has encoded what was handed over.
    void Stop();

    QByteArray FBody;
    TEncoder FOuter{FBody};
    QByteArray FInnerText; // inner Base64 waiting to go into the outer encoder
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
