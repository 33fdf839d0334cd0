#pragma once

#include <QByteArray>

// A query's reply in the transport text: {"KEY":"<rows>","RecordCount":N}, Base64, where <rows>
// is the Base64 of the rows' JSON array. The rows' JSON text is encoded as it comes, into the
// inner Base64 and straight on into the outer one, so neither the rows nor the inner text is ever
// held whole: the reply of every card of a holder takes the memory of the reply alone.
class TLumoDevTableReply {
public:
    explicit TLumoDevTableReply(const char* AKey);
    // More of the rows' JSON array text.
    void Append(const char* AData, qsizetype ASize);
    void Append(const QByteArray& AText) { Append(AText.constData(), AText.size()); }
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

    QByteArray FBody;
    TEncoder FOuter{FBody};
    QByteArray FInnerText; // inner Base64 waiting to go into the outer encoder
    TEncoder FInner{FInnerText};
};
