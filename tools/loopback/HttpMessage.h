#pragma once

#include "tools/loopback/LoopbackHttpServer.h"

#include <QByteArray>

// The text of HTTP/1.x requests and answers as the loopback server reads and writes it.
namespace HttpMessage {

// The reason phrase of a status ("Status" for one without a phrase of its own here).
const char* Reason(int status);

// Reads the head (request line and header lines, without the blank line) into `r`: false for a
// head that is not HTTP/1.x (a header line without a name and a colon right after it, a bare CR
// or LF, a folded line, a control byte in a value, a request line other than three words), so
// that nothing after a damaged line is taken for a request or a header of its own.
bool ParseHead(const QByteArray& head, TRecordedRequest& r, bool& http10);

// The declared body length: a plain decimal number, every Content-Length of the head the same.
// -1 for none, -2 for one that is not a number or does not fit.
qint64 DeclaredLength(const TRecordedRequest& r);

// Whether the connection ends after this request's answer.
bool ClosesAfter(const TRecordedRequest& request, bool http10);

// The answer's head; `withBody` says whether the body follows it (not after HEAD, 1xx, 204, 304).
QByteArray AnswerHead(const TScriptedReply& reply, bool closes, bool& withBody, const QByteArray& method);

} // namespace HttpMessage
