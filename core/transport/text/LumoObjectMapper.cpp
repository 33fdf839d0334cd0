#include "core/transport/text/LumoObjectMapper.h"

#include "core/transport/text/LumoMapperErrors.h"
#include "core/transport/text/LumoUtf8Text.h"
#include "core/transport/text/LumoWireDateTime.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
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

bool TBufferTakeover::Claim(const LumoJson::TSpan& string, bool inPlace) {
    constexpr std::size_t kWorthIt = 1 << 16;
    char* base = FBuffer.data();
    const char* data = string.Data;
    if (FTaker || FTextTaker || string.Size < kWorthIt || data < base || data + string.Size > base + FBuffer.size()) {
        return false;
    }
    if (inPlace && !string.Escaped) {
        FOffset = static_cast<std::size_t>(data - base);
        FSize = string.Size;
    } else {
        FOffset = 0;
        FSize = LumoJson::UnescapeTo(base, string);
    }
    return true;
}

bool TBufferTakeover::Take(const LumoJson::TSpan& string, QByteArray& taker) {
    if (!Claim(string, true)) {
        return false;
    }
    FTaker = &taker;
    taker.clear();
    return true;
}

bool TBufferTakeover::Take(const LumoJson::TSpan& string, QString& taker) {
    // The text is built from the buffer's end backwards, shrinking it as it goes, which needs
    // the characters at its front.
    if (!Claim(string, false)) {
        return false;
    }
    FTextTaker = &taker;
    taker.clear();
    return true;
}

void TBufferTakeover::Finish() {
    if (FTaker) {
        FBuffer.truncate(static_cast<qsizetype>(FOffset + FSize));
        // Dropping the front of a byte array moves its start; nothing is copied.
        FBuffer.remove(0, static_cast<qsizetype>(FOffset));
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

void TBufferTakeover::Cancel() {
    FTaker = nullptr;
    FTextTaker = nullptr;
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
qint64 ReadIntegerValue(TCursor& c, qint64 min, qint64 max, int depth) {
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
        c.Skip(depth);
        return 0;
    }
}

// What the properties of the objects that existed before the read held, so that malformed text
// found late can leave them as they were; and the items read for their lists, which join the
// lists only once the whole text is known to be well-formed. Objects the read creates (list items)
// need no record: they go with their item.
class TReadJournal {
public:
    // Before the property's first and only write in this read.
    void Save(const TLumoFieldInfo& f, void* p) {
        TEntry e{&f, p, {}, {}, 0, {}};
        switch (f.Kind) {
        case TLumoFieldKind::String:
            e.Text = *static_cast<const QString*>(p);
            break;
        case TLumoFieldKind::TableText:
            e.Bytes = *static_cast<const QByteArray*>(p);
            break;
        case TLumoFieldKind::Integer:
            e.Number = *static_cast<const int*>(p);
            break;
        case TLumoFieldKind::Int64:
            e.Number = *static_cast<const qint64*>(p);
            break;
        case TLumoFieldKind::Boolean:
            e.Number = *static_cast<const bool*>(p) ? 1 : 0;
            break;
        case TLumoFieldKind::Enumeration:
        case TLumoFieldKind::Set:
            e.Number = f.GetOrdinal(p);
            break;
        case TLumoFieldKind::DateTime:
            e.When = *static_cast<const platform::TDateTime*>(p);
            break;
        case TLumoFieldKind::Object:     // its own properties are recorded as they are read
        case TLumoFieldKind::List:       // its new items are held back instead
        case TLumoFieldKind::LentObject: // never read
            return;
        }
        FEntries.push_back(std::move(e));
    }

    // A complete item for the list, appended in Commit.
    void Hold(TLumoObjectListBase& list, std::unique_ptr<TLumoWireObject> item) {
        FItems.emplace_back(&list, std::move(item));
    }

    // The text is well-formed: the held items join their lists, in the order they were read.
    void Commit() {
        for (auto& [list, item] : FItems) {
            list->Append(std::move(item));
        }
        FItems.clear();
    }

    // The text is malformed: every property as it was before the read, no item appended.
    void Restore() noexcept {
        FItems.clear();
        for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
            void* p = it->Place;
            switch (it->Field->Kind) {
            case TLumoFieldKind::String:
                *static_cast<QString*>(p) = std::move(it->Text);
                break;
            case TLumoFieldKind::TableText:
                *static_cast<QByteArray*>(p) = std::move(it->Bytes);
                break;
            case TLumoFieldKind::Integer:
                *static_cast<int*>(p) = static_cast<int>(it->Number);
                break;
            case TLumoFieldKind::Int64:
                *static_cast<qint64*>(p) = it->Number;
                break;
            case TLumoFieldKind::Boolean:
                *static_cast<bool*>(p) = it->Number != 0;
                break;
            case TLumoFieldKind::Enumeration:
            case TLumoFieldKind::Set:
                it->Field->SetOrdinal(p, it->Number);
                break;
            case TLumoFieldKind::DateTime:
                *static_cast<platform::TDateTime*>(p) = it->When;
                break;
            case TLumoFieldKind::Object:
            case TLumoFieldKind::List:
            case TLumoFieldKind::LentObject:
                break;
            }
        }
        FEntries.clear();
    }

private:
    struct TEntry {
        const TLumoFieldInfo* Field;
        void* Place;
        QString Text;
        QByteArray Bytes;
        qint64 Number;
        platform::TDateTime When;
    };
    std::vector<TEntry> FEntries;
    std::vector<std::pair<TLumoObjectListBase*, std::unique_ptr<TLumoWireObject>>> FItems;
};

// One read: where its writes are recorded (none inside new list items), who may take the buffer
// (no one inside list items: a failing item is dropped, and its table text with it), and the
// first value that did not fit. After that value nothing more is written; the rest of the text
// is only checked.
struct TReadContext {
    TReadJournal* Journal;
    TBufferTakeover* Takeover;
    std::exception_ptr* Failure;
};

void ReadObject(TCursor& c, TLumoWireObject& object, const TReadContext& context, int depth);

void ReadList(TCursor& c, TLumoObjectListBase& list, const TReadContext& context, int depth) {
    if (depth >= LumoJson::MaxDepth) {
        throw LumoJson::ESyntaxError();
    }
    const TReadContext items{nullptr, nullptr, context.Failure};
    c.EnterArray();
    while (c.NextItem()) {
        if (*context.Failure) {
            c.Skip(depth + 1);
            continue;
        }
        if (c.Peek() != TType::Object) {
            *context.Failure = std::make_exception_ptr(EInvalidCast());
            c.Skip(depth + 1);
            continue;
        }
        // A failure inside the item discards it: it is appended only when complete.
        std::unique_ptr<TLumoWireObject> item = list.NewItem();
        ReadObject(c, *item, items, depth + 1);
        if (*context.Failure) {
            continue;
        }
        if (context.Journal) {
            context.Journal->Hold(list, std::move(item));
        } else {
            list.Append(std::move(item));
        }
    }
}

// Reads the value the cursor stands on into the property; a value that does not fit raises
// ELumoMapperException or EInvalidCast, possibly before the value is consumed.
void ReadValue(TCursor& c, TLumoWireObject& o, const TLumoFieldInfo& f, const TReadContext& context, int depth) {
    void* p = f.Ref(o);
    const TType type = c.Peek();
    switch (f.Kind) {
    case TLumoFieldKind::String: {
        auto& s = *static_cast<QString*>(p);
        if (type == TType::String) {
            const TSpan text = c.ReadString();
            if (!context.Takeover || !context.Takeover->Take(text, s)) {
                s = LumoJson::ToQString(text);
            }
        } else if (type == TType::Number) {
            const TSpan n = c.ReadNumber();
            s = QString::fromLatin1(n.Data, static_cast<qsizetype>(n.Size));
        } else {
            c.Skip(depth);
            s.clear();
        }
        return;
    }
    case TLumoFieldKind::TableText: {
        auto& b = *static_cast<QByteArray*>(p);
        if (type == TType::String) {
            const TSpan s = c.ReadString();
            if (context.Takeover && context.Takeover->Take(s, b)) {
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
            c.Skip(depth);
            b.clear();
        }
        return;
    }
    case TLumoFieldKind::Integer:
        *static_cast<int*>(p) = static_cast<int>(
            ReadIntegerValue(c, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), depth));
        return;
    case TLumoFieldKind::Int64:
        *static_cast<qint64*>(p) =
            ReadIntegerValue(c, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), depth);
        return;
    case TLumoFieldKind::Set:
        f.SetOrdinal(p, ReadIntegerValue(c, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), depth));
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
            ReadObject(c, *static_cast<TLumoWireObject*>(p), context, depth);
        } else if (type == TType::Null) {
            c.ReadLiteral();
        } else {
            Fail(QStringLiteral("Cannot deserialize property ") + NameOf(f));
        }
        return;
    case TLumoFieldKind::List:
        if (type == TType::Null) {
            c.ReadLiteral();
            return;
        }
        if (type != TType::Array) {
            Fail(QStringLiteral("Cannot restore ") + QString::fromLatin1(f.Key) +
                 QStringLiteral(" because the related json property is not an array"));
        }
        ReadList(c, *static_cast<TLumoObjectListBase*>(p), context, depth);
        return;
    case TLumoFieldKind::LentObject:
        c.Skip(depth); // requests only; never read
        return;
    }
}

// The property's value, a failure to fit kept as the read's failure: the cursor then goes on past
// the value (checking it) and past every value after it without writing.
void ReadField(TCursor& c, TLumoWireObject& o, const TLumoFieldInfo& f, const TReadContext& context, int depth) {
    if (context.Journal) {
        context.Journal->Save(f, f.Ref(o));
    }
    c.SkipWhiteSpace();
    const char* value = c.Position();
    try {
        ReadValue(c, o, f, context, depth);
    } catch (const LumoJson::ESyntaxError&) {
        throw;
    } catch (const platform::Exception&) {
        *context.Failure = std::current_exception();
        if (c.Position() == value) {
            c.Skip(depth); // refused before it was read
        }
    }
}

void ReadObject(TCursor& c, TLumoWireObject& object, const TReadContext& context, int depth) {
    if (depth >= LumoJson::MaxDepth) {
        throw LumoJson::ESyntaxError();
    }
    const TLumoSchema& schema = object.Schema();
    const std::vector<TLumoFieldInfo>& fields = schema.Fields();
    // The first pair of a name counts; later ones are passed over.
    std::vector<bool> seen(fields.size(), false);
    c.EnterObject();
    TSpan key;
    std::string unescaped;
    while (c.NextKey(key)) {
        const TLumoFieldInfo* f = nullptr;
        if (*context.Failure) {
            // past the failure: only checked
        } else if (key.Escaped) {
            unescaped = LumoJson::Unescaped(key);
            f = schema.FindKey(unescaped.data(), unescaped.size());
        } else {
            f = schema.FindKey(key.Data, key.Size);
        }
        const auto index = f ? static_cast<std::size_t>(f - fields.data()) : 0;
        if (!f || seen[index]) {
            c.Skip(depth + 1);
            continue;
        }
        seen[index] = true;
        ReadField(c, object, *f, context, depth + 1);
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

bool ReadText(const char* begin, const char* end, TLumoWireObject& object, TBufferTakeover* takeover) {
    TReadJournal journal;
    std::exception_ptr failure;
    try {
        TCursor cursor(begin, end);
        if (cursor.Peek() != TType::Object) {
            return false;
        }
        ReadObject(cursor, object, TReadContext{&journal, takeover, &failure}, 0);
        if (!cursor.AtEnd()) {
            throw LumoJson::ESyntaxError();
        }
    } catch (const LumoJson::ESyntaxError&) {
        if (takeover) {
            takeover->Cancel();
        }
        journal.Restore();
        return false;
    }
    journal.Commit();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return true;
}

} // namespace LumoObjectMapper
