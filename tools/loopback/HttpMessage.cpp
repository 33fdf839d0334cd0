/*
 * Checks and splits the heads of HTTP/1.x requests and composes the heads of answers. ParseHead
 * fills the request first; DeclaredLength and ClosesAfter then work from its headers, and
 * ClosesAfter also needs the http10 flag ParseHead set. AnswerHead takes the decision on closing
 * as an argument and reports back whether the body is to be sent. Nothing is kept between calls,
 * and a damaged head is refused, not repaired.
 */
#include "tools/loopback/HttpMessage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// strchr also finds the NUL that ends its string, so a zero byte would pass here; IsToken rules it
// out before calling.
bool IsTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool IsToken(const QByteArray& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c != 0 && IsTokenChar(c); });
}

// A header value may hold visible bytes, blanks and tabs, nothing else of the control range.
bool IsFieldValue(const QByteArray& value) {
    // Bytes from 0x80 up are accepted; compared as signed chars they would be negative and fail
    // the 0x20 test.
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7F;
    });
}

// Compares whole list elements without regard to case or surrounding blanks: "Keep-Alive, Close"
// holds close, "closed" does not.
bool HasToken(const QByteArray& list, const char* token) {
    for (const QByteArray& part : list.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace HttpMessage {

const char* Reason(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 417:
        return "Expectation Failed";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Headers are appended to those already in `r`, and a failure can leave the method, target and
// earlier headers filled in, so `r` counts only after true.
bool ParseHead(const QByteArray& head, TRecordedRequest& r, bool& http10) {
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Every line ends with CR LF (the last one's is the blank line's start); a bare CR or LF
        // would let two readers of the head see different lines.
        const QByteArray& line = lines[i];
        const bool last = i + 1 == lines.size();
        if ((!last && !line.endsWith('\r')) || line.chopped(last ? 0 : 1).contains('\r')) {
            return false;
        }
    }
    // "GET / HTTP/1.1\r\nHost: a" splits into "GET / HTTP/1.1\r" and "Host: a", so each line but
    // the last still carries a CR to cut. A head of one line has none.
    const QByteArray requestLine = lines[0].chopped(lines.size() > 1 ? 1 : 0);
    const QList<QByteArray> words = requestLine.split(' ');
    // Two blanks in a row make an empty extra word, so "GET  / HTTP/1.1" counts four and fails.
    // The tab needs its own test because IsFieldValue lets it through.
    if (words.size() != 3 || !IsToken(words[0]) || words[1].isEmpty() || !IsFieldValue(words[1]) ||
        words[1].contains('\t') || (words[2] != "HTTP/1.1" && words[2] != "HTTP/1.0")) {
        return false;
    }
    r.Method = words[0];
    r.SetTarget(words[1]);
    http10 = words[2] == "HTTP/1.0";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = i + 1 == lines.size() ? lines[i] : lines[i].chopped(1);
        const qsizetype colon = line.indexOf(':');
        // The name runs up to the colon with no blank before it (nor a folded line's leading one).
        if (colon <= 0 || !IsToken(line.left(colon))) {
            return false;
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!IsFieldValue(value)) {
            return false;
        }
        r.Headers.append({line.left(colon), value});
    }
    return true;
}

qint64 DeclaredLength(const TRecordedRequest& r) {
    qint64 length = -1;
    for (const auto& [name, value] : r.Headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return -2;
        }
        // Past 18 digits a length is beyond every bound; it is never turned into a number.
        const qint64 one = value.size() > 18 ? std::numeric_limits<qint64>::max() : value.toLongLong();
        // Repeated lengths are compared as numbers: 5 and 005 agree, 5 and 6 give -2. Lengths over
        // 18 digits all become the same maximum and so agree too.
        if (length >= 0 && one != length) {
            return -2;
        }
        length = one;
    }
    return length;
}

// HTTP/1.1 stays open unless told to close, HTTP/1.0 closes unless told to stay; "close" wins when
// both words are present.
bool ClosesAfter(const TRecordedRequest& request, bool http10) {
    const QByteArray connection = request.Header("Connection");
    return HasToken(connection, "close") || (http10 && !HasToken(connection, "keep-alive"));
}

QByteArray AnswerHead(const TScriptedReply& reply, bool closes, bool& withBody, const QByteArray& method) {
    const int status = reply.Status;
    const bool bodiless = status < 200 || status == 204 || status == 304;
    // HEAD only drops the body: its head still states the type and length a GET would get, while a
    // bodiless status has neither line added.
    withBody = !bodiless && method != "HEAD";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + Reason(status) + "\r\n";
    bool typed = false;
    for (const auto& [name, value] : reply.Headers) {
        // The length is the body's own; the connection's fate is decided here.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
            name.compare("Connection", Qt::CaseInsensitive) == 0) {
            continue;
        }
        // A Content-Type among the reply's own headers wins over its ContentType field, so the
        // type is not sent twice.
        typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    if (!typed && !reply.ContentType.isEmpty() && !bodiless) {
        head += "Content-Type: " + reply.ContentType + "\r\n";
    }
    if (!bodiless) {
        head += "Content-Length: " + QByteArray::number(reply.BodyLength()) + "\r\n";
    }
    // The extra CR LF is the blank line that ends the head; the body's bytes may follow directly.
    head += closes ? "Connection: close\r\n\r\n" : "\r\n";
    return head;
}

} // namespace HttpMessage
