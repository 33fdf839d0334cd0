#include "core/transport/text/LumoObjectMapper.h"

#include "core/transport/text/LumoMapperErrors.h"
#include "core/transport/text/LumoUtf8Text.h"
#include "core/transport/text/LumoWireDateTime.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace LumoObjectMapper {

using LumoJson::TCursor;
using LumoJson::TSpan;
using LumoJson::TType;

bool ParseDecimalInteger(const char* text, std::size_t size, qint64 min, qint64 max, qint64& out) {
    const char* p = text;
    const char* e = text + size;
    if (p != e && *p == '+') {
        ++p;
        if (p != e && *p == '-') {
            return false;
        }
    }
    if (p == e) {
        return false;
    }
    long long v = 0;
    const auto r = std::from_chars(p, e, v);
    if (r.ec != std::errc() || r.ptr != e || v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

bool NumberValue(const TSpan& number, double& out) {
    const auto r = std::from_chars(number.Data, number.Data + number.Size, out);
    // A value too large for a double still is a number; from_chars reports it as out of range.
    if (r.ec == std::errc::result_out_of_range) {
        out = number.Data[0] == '-' ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
        return true;
    }
    return r.ec == std::errc();
}

bool NumberIntegerPart(const TSpan& number, qint64& out) {
    if (ParseDecimalInteger(number.Data, number.Size, std::numeric_limits<qint64>::min(),
                            std::numeric_limits<qint64>::max(), out)) {
        return true;
    }
    double d = 0;
    if (!NumberValue(number, d)) {
        return false;
    }
    d = std::trunc(d);
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
        return false;
    }
    out = static_cast<qint64>(d);
    return true;
}

bool TBufferTakeover::Claim(const LumoJson::TSpan& string) {
    constexpr std::size_t kWorthIt = 1 << 16;
    char* base = FBuffer.data();
    const char* data = string.Data;
    if (FTaker || FTextTaker || string.Size < kWorthIt || data < base || data + string.Size > base + FBuffer.size()) {
        return false;
    }
    FSize = LumoJson::UnescapeTo(base, string);
    return true;
}

bool TBufferTakeover::Take(const LumoJson::TSpan& string, QByteArray& taker) {
    if (!Claim(string)) {
        return false;
    }
    FTaker = &taker;
    taker.clear();
    return true;
}

bool TBufferTakeover::Take(const LumoJson::TSpan& string, QString& taker) {
    if (!Claim(string)) {
        return false;
    }
    FTextTaker = &taker;
    taker.clear();
    return true;
}

void TBufferTakeover::Finish() {
    if (FTaker) {
        FBuffer.truncate(static_cast<qsizetype>(FSize));
        *FTaker = std::move(FBuffer);
        FTaker = nullptr;
    }
    if (FTextTaker) {
        QString* taker = FTextTaker;
        FTextTaker = nullptr;
        FBuffer.truncate(static_cast<qsizetype>(FSize));
        *taker = LumoUtf8Text::Take(FBuffer);
    }
}

TBufferTakeover::~TBufferTakeover() {
    try {
        Finish();
    } catch (...) {
        // Only after a failed read, whose caller gets the failure: the text is left empty.
    }
}

namespace {

[[noreturn]] void Fail(const QString& message) { throw ELumoMapperException(message); }

QString NameOf(const TLumoFieldInfo& f) { return QString::fromLatin1(f.Name); }

void WriteField(TLumoJsonWriter& w, const TLumoWireObject& o, const TLumoFieldInfo& f) {
    const void* p = f.ConstRef(o);
    w.Key(f.Key, f.KeyLength);
    switch (f.Kind) {
    case TLumoFieldKind::String:
        w.String(*static_cast<const QString*>(p));
        return;
    case TLumoFieldKind::TableText: {
        const auto& b = *static_cast<const QByteArray*>(p);
        w.StringUtf8(b.constData(), static_cast<std::size_t>(b.size()));
        return;
    }
    case TLumoFieldKind::Integer:
        w.Integer(*static_cast<const int*>(p));
        return;
    case TLumoFieldKind::Int64:
        w.Integer(*static_cast<const qint64*>(p));
        return;
    case TLumoFieldKind::Boolean:
        w.Boolean(*static_cast<const bool*>(p));
        return;
    case TLumoFieldKind::Enumeration:
    case TLumoFieldKind::Set:
        w.Integer(f.GetOrdinal(p));
        return;
    case TLumoFieldKind::DateTime:
        w.DateTime(*static_cast<const platform::TDateTime*>(p));
        return;
    case TLumoFieldKind::Object:
        Write(w, *static_cast<const TLumoWireObject*>(p));
        return;
    case TLumoFieldKind::List: {
        const auto& list = *static_cast<const TLumoObjectListBase*>(p);
        w.BeginArray();
        for (int i = 0; i < list.Count(); ++i) {
            if (const TLumoWireObject* item = list.ItemAt(i)) {
                Write(w, *item);
            }
        }
        w.EndArray();
        return;
    }
    case TLumoFieldKind::LentObject: {
        const TLumoWireObject* lent = *static_cast<TLumoWireObject* const*>(p);
        if (lent) {
            Write(w, *lent);
        } else {
            w.Null();
        }
        return;
    }
    }
}

// Integers (and sets): a number's text or a string's text as a decimal integer, else 0.
qint64 ReadIntegerValue(TCursor& c, qint64 min, qint64 max) {
    qint64 v = 0;
    switch (c.Peek()) {
    case TType::Number: {
        const TSpan n = c.ReadNumber();
        return ParseDecimalInteger(n.Data, n.Size, min, max, v) ? v : 0;
    }
    case TType::String: {
        const TSpan s = c.ReadString();
        if (!s.Escaped) {
            return ParseDecimalInteger(s.Data, s.Size, min, max, v) ? v : 0;
        }
        const std::string t = LumoJson::Unescaped(s);
        return ParseDecimalInteger(t.data(), t.size(), min, max, v) ? v : 0;
    }
    default:
        c.Skip();
        return 0;
    }
}

void ReadField(TCursor& c, TLumoWireObject& o, const TLumoFieldInfo& f, TBufferTakeover* takeover) {
    void* p = f.Ref(o);
    const TType type = c.Peek();
    switch (f.Kind) {
    case TLumoFieldKind::String: {
        auto& s = *static_cast<QString*>(p);
        if (type == TType::String) {
            const TSpan text = c.ReadString();
            if (!takeover || !takeover->Take(text, s)) {
                s = LumoJson::ToQString(text);
            }
        } else if (type == TType::Number) {
            const TSpan n = c.ReadNumber();
            s = QString::fromLatin1(n.Data, static_cast<qsizetype>(n.Size));
        } else {
            c.Skip();
            s.clear();
        }
        return;
    }
    case TLumoFieldKind::TableText: {
        auto& b = *static_cast<QByteArray*>(p);
        if (type == TType::String) {
            const TSpan s = c.ReadString();
            if (takeover && takeover->Take(s, b)) {
                return; // the buffer becomes the value
            }
            if (s.Escaped) {
                const std::string t = LumoJson::Unescaped(s);
                b = QByteArray(t.data(), static_cast<qsizetype>(t.size()));
            } else {
                b = QByteArray(s.Data, static_cast<qsizetype>(s.Size));
            }
        } else if (type == TType::Number) {
            const TSpan n = c.ReadNumber();
            b = QByteArray(n.Data, static_cast<qsizetype>(n.Size));
        } else {
            c.Skip();
            b.clear();
        }
        return;
    }
    case TLumoFieldKind::Integer:
        *static_cast<int*>(p) =
            static_cast<int>(ReadIntegerValue(c, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        return;
    case TLumoFieldKind::Int64:
        *static_cast<qint64*>(p) =
            ReadIntegerValue(c, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        return;
    case TLumoFieldKind::Set:
        f.SetOrdinal(p, ReadIntegerValue(c, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        return;
    case TLumoFieldKind::Boolean:
        if (type != TType::True && type != TType::False) {
            Fail(QStringLiteral("Invalid value for property ") + NameOf(f));
        }
        c.ReadLiteral();
        *static_cast<bool*>(p) = type == TType::True;
        return;
    case TLumoFieldKind::Enumeration: {
        if (type != TType::Number) {
            throw EInvalidCast();
        }
        qint64 v = 0;
        // An ordinal outside the declaration is refused, so no value past it is ever stored.
        if (!NumberIntegerPart(c.ReadNumber(), v) || v < 0 || v >= f.Range) {
            Fail(QStringLiteral("Invalid value for property ") + NameOf(f));
        }
        f.SetOrdinal(p, v);
        return;
    }
    case TLumoFieldKind::DateTime: {
        auto& dt = *static_cast<platform::TDateTime*>(p);
        if (type == TType::Null) {
            c.ReadLiteral();
            dt = platform::TDateTime();
            return;
        }
        if (type == TType::String) {
            const TSpan s = c.ReadString();
            const std::string t = s.Escaped ? LumoJson::Unescaped(s) : std::string();
            const char* d = s.Escaped ? t.data() : s.Data;
            const std::size_t n = s.Escaped ? t.size() : s.Size;
            if (LumoWireDateTime::ParseDateTime(d, n, dt) == LumoWireDateTime::TParse::Ok) {
                return;
            }
        }
        Fail(QStringLiteral("Invalid ISO DateTime String"));
    }
    case TLumoFieldKind::Object:
        if (type == TType::Object) {
            Read(c, *static_cast<TLumoWireObject*>(p), takeover);
        } else if (type == TType::Null) {
            c.ReadLiteral();
        } else {
            Fail(QStringLiteral("Cannot deserialize property ") + NameOf(f));
        }
        return;
    case TLumoFieldKind::List: {
        if (type == TType::Null) {
            c.ReadLiteral();
            return;
        }
        if (type != TType::Array) {
            Fail(QStringLiteral("Cannot restore ") + QString::fromLatin1(f.Key) +
                 QStringLiteral(" because the related json property is not an array"));
        }
        auto& list = *static_cast<TLumoObjectListBase*>(p);
        c.EnterArray();
        while (c.NextItem()) {
            if (c.Peek() != TType::Object) {
                throw EInvalidCast();
            }
            // A failure inside the item discards it: it is appended only when complete.
            std::unique_ptr<TLumoWireObject> item = list.NewItem();
            // No takeover inside items: a failing item is dropped, and its table text with it.
            Read(c, *item, nullptr);
            list.Append(std::move(item));
        }
        return;
    }
    case TLumoFieldKind::LentObject:
        c.Skip(); // requests only; never read
        return;
    }
}

} // namespace

void Write(TLumoJsonWriter& writer, const TLumoWireObject& object) {
    writer.BeginObject();
    for (const TLumoFieldInfo& f : object.Schema().Fields()) {
        WriteField(writer, object, f);
    }
    writer.EndObject();
}

void Read(TCursor& cursor, TLumoWireObject& object, TBufferTakeover* takeover) {
    const TLumoSchema& schema = object.Schema();
    const std::vector<TLumoFieldInfo>& fields = schema.Fields();
    // The first pair of a name counts; later ones are passed over.
    std::vector<bool> seen(fields.size(), false);
    cursor.EnterObject();
    TSpan key;
    std::string unescaped;
    while (cursor.NextKey(key)) {
        const TLumoFieldInfo* f = nullptr;
        if (key.Escaped) {
            unescaped = LumoJson::Unescaped(key);
            f = schema.FindKey(unescaped.data(), unescaped.size());
        } else {
            f = schema.FindKey(key.Data, key.Size);
        }
        if (!f) {
            cursor.Skip();
            continue;
        }
        const auto index = static_cast<std::size_t>(f - fields.data());
        if (seen[index]) {
            cursor.Skip();
            continue;
        }
        seen[index] = true;
        ReadField(cursor, object, *f, takeover);
    }
}

} // namespace LumoObjectMapper
