#include "core/transport/text/LumoDataSetMapper.h"

#include "core/transport/text/LumoJsonReader.h"
#include "core/transport/text/LumoJsonWriter.h"
#include "core/transport/text/LumoMapperErrors.h"
#include "core/transport/text/LumoObjectMapper.h"
#include "core/transport/text/LumoWireDateTime.h"
#include "core/vocabulary/LumoTransportBase64.h"

#include <vector>

using platform::TFieldStorage;
using platform::TFieldType;
using platform::TMemTableEh;
using platform::TUpdateGuard;

namespace LumoDataSetMapper {

namespace {

using LumoJson::TCursor;
using LumoJson::TSpan;
using LumoJson::TType;

struct TMember {
    TSpan Key;
    const char* Value;
};

struct TFieldPlan {
    int Index;
    QByteArray Name;
    TFieldType Type;
    TFieldStorage Storage;
};

[[noreturn]] void InvalidField(const TFieldPlan& plan) {
    throw ELumoMapperException(QStringLiteral("Invalid JSON for field ") + QString::fromUtf8(plan.Name));
}

// A string value's text, unescaped into scratch when needed.
std::pair<const char*, std::size_t> StringText(TCursor& c, std::string& scratch) {
    const TSpan s = c.ReadString();
    if (!s.Escaped) {
        return {s.Data, s.Size};
    }
    scratch.clear();
    LumoJson::AppendUnescaped(scratch, s);
    return {scratch.data(), scratch.size()};
}

void StoreValue(TMemTableEh& t, int row, const TFieldPlan& plan, TCursor& c, std::string& scratch) {
    const TType type = c.Peek();
    if (type == TType::Null) {
        return; // the appended row's cell is null already
    }
    switch (plan.Storage) {
    case TFieldStorage::Text: {
        if (type != TType::String) {
            throw EInvalidCast();
        }
        const auto [d, n] = StringText(c, scratch);
        t.SetTextUtf8(row, plan.Index, d, n);
        return;
    }
    case TFieldStorage::Integer: {
        if (type != TType::Number) {
            throw EInvalidCast();
        }
        qint64 v = 0;
        if (!LumoObjectMapper::NumberIntegerPart(c.ReadNumber(), v)) {
            InvalidField(plan);
        }
        t.SetInteger(row, plan.Index, v);
        return;
    }
    case TFieldStorage::Boolean:
        if (type != TType::True && type != TType::False) {
            InvalidField(plan);
        }
        c.ReadLiteral();
        t.SetBoolean(row, plan.Index, type == TType::True);
        return;
    case TFieldStorage::Float: {
        if (type != TType::Number) {
            throw EInvalidCast();
        }
        double v = 0;
        if (!LumoObjectMapper::NumberValue(c.ReadNumber(), v)) {
            InvalidField(plan);
        }
        t.SetFloat(row, plan.Index, v);
        return;
    }
    case TFieldStorage::DateTime: {
        if (plan.Type == platform::ftTime) {
            return; // no rule for time-only fields: left as the append left it
        }
        if (type != TType::String) {
            throw EInvalidCast();
        }
        const auto [d, n] = StringText(c, scratch);
        platform::TDateTime value;
        if (plan.Type == platform::ftDate) {
            if (LumoWireDateTime::ParseDate(d, n, value) != LumoWireDateTime::TParse::Ok) {
                throw ELumoMapperException(QStringLiteral("Invalid ISO Date String"));
            }
        } else if (LumoWireDateTime::ParseDateTime(d, n, value) != LumoWireDateTime::TParse::Ok) {
            throw ELumoMapperException(QStringLiteral("Invalid ISO DateTime String"));
        }
        t.SetDateTime(row, plan.Index, value);
        return;
    }
    case TFieldStorage::Bytes: {
        if (plan.Type == platform::ftBytes || plan.Type == platform::ftVarBytes) {
            return; // not one of the table text's types
        }
        if (type != TType::String) {
            throw EInvalidCast();
        }
        const auto [d, n] = StringText(c, scratch);
        std::string bytes;
        if (!LumoTransportBase64::DecodeAppend(d, n, bytes)) {
            InvalidField(plan);
        }
        t.SetTextUtf8(row, plan.Index, bytes.data(), bytes.size());
        return;
    }
    }
}

std::vector<TFieldPlan> PlansOf(const TMemTableEh& dataSet) {
    std::vector<TFieldPlan> plans;
    plans.reserve(static_cast<std::size_t>(dataSet.FieldCount()));
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TFieldType type = dataSet.FieldType(i);
        plans.push_back({i, dataSet.FieldNameUtf8(i), type, platform::FieldStorageOf(type)});
    }
    return plans;
}

bool KeyIs(const TSpan& key, const TFieldPlan& plan) {
    const auto size = static_cast<std::size_t>(plan.Name.size());
    return (key.Escaped || key.Size == size) && LumoJson::SpanEquals(key, plan.Name.constData(), size);
}

// The rows of validated text, each row's members gathered first and then stored in field order:
// a row that fails reports the failure of its first field that fails.
void LoadValidated(TMemTableEh& dataSet, const std::vector<TFieldPlan>& plans, const char* json, const char* end) {
    std::vector<TMember> members;
    std::string scratch;
    TCursor c(json, end);
    c.EnterArray();
    while (c.NextItem()) {
        if (c.Peek() != TType::Object) {
            throw EInvalidCast();
        }
        members.clear();
        c.EnterObject();
        TSpan key;
        while (c.NextKey(key)) {
            c.SkipWhiteSpace();
            members.push_back({key, c.Position()});
            c.Skip();
        }
        const int row = dataSet.AppendRow();
        try {
            for (const TFieldPlan& plan : plans) {
                // Exactly the field's name, case kept; the first pair of that name counts.
                for (const TMember& m : members) {
                    if (KeyIs(m.Key, plan)) {
                        TCursor value(m.Value, end);
                        StoreValue(dataSet, row, plan, value, scratch);
                        break;
                    }
                }
            }
        } catch (...) {
            dataSet.DeleteRow(row); // a row that failed half way is not kept
            throw;
        }
    }
}

// Moves the cursor past the character it stands on.
void Step(TCursor& c, const char* end) { c = TCursor(c.Position() + 1, end); }

// After a value inside an object or array: true past a ",", false past the closing character;
// anything else is malformed text.
bool Separator(TCursor& c, const char* end, char close) {
    if (c.AtEnd()) {
        throw LumoJson::ESyntaxError();
    }
    const char at = *c.Position();
    if (at != ',' && at != close) {
        throw LumoJson::ESyntaxError();
    }
    Step(c, end);
    return at == ',';
}

// Whether the cursor, white space skipped, stands on this character (which then is consumed).
bool Take(TCursor& c, const char* end, char what) {
    if (c.AtEnd() || *c.Position() != what) {
        return false;
    }
    Step(c, end);
    return true;
}

// One pass over the text that checks its syntax as Validate does and stores each value as it
// is read; raises ESyntaxError on malformed text.
void LoadOnePass(TMemTableEh& dataSet, const std::vector<TFieldPlan>& plans, TCursor& c, const char* end) {
    std::string scratch;
    std::vector<int> seen(plans.size(), -1); // the row in which each field was last stored
    std::size_t guess = 0;
    c.EnterArray();
    bool more = !Take(c, end, ']');
    while (more) {
        if (c.Peek() != TType::Object) {
            throw EInvalidCast();
        }
        c.EnterObject();
        const int row = dataSet.AppendRow();
        bool members = !Take(c, end, '}');
        while (members) {
            if (c.Peek() != TType::String) {
                throw LumoJson::ESyntaxError();
            }
            const TSpan key = c.ReadString();
            if (!Take(c, end, ':')) {
                throw LumoJson::ESyntaxError();
            }
            // Keys mostly come in field order: the field after the last one found is tried first.
            std::size_t found = plans.size();
            for (std::size_t k = 0; k < plans.size(); ++k) {
                const std::size_t at = (guess + k) % plans.size();
                if (KeyIs(key, plans[at])) {
                    found = at;
                    break;
                }
            }
            c.SkipWhiteSpace();
            const char* value = c.Position();
            // Exactly the field's name, case kept; the first pair of that name counts.
            if (found < plans.size() && seen[found] != row) {
                seen[found] = row;
                guess = found + 1;
                StoreValue(dataSet, row, plans[found], c, scratch);
            }
            if (c.Position() == value) {
                c.Skip(2); // not stored (no such field, a later pair, a null, a type left alone)
            }
            members = Separator(c, end, '}');
        }
        more = Separator(c, end, ']');
    }
    if (!c.AtEnd()) {
        throw LumoJson::ESyntaxError();
    }
}

} // namespace

void Load(TMemTableEh& dataSet, const char* json, std::size_t size) {
    const char* end = json + size;
    // Anything but a JSON array leaves the table untouched.
    TCursor c(json, end);
    if (c.Peek() != TType::Array) {
        return;
    }
    const std::vector<TFieldPlan> plans = PlansOf(dataSet);
    TUpdateGuard guard(dataSet);
    const int before = dataSet.RecordCount();
    // One pass checks the text and stores each value as it is read. Should anything fail, the
    // rows this call added are dropped again and the text is read the careful way: malformed
    // text leaves the table as it was, and a value that does not fit its field fails as it always
    // did, with the rows before it kept.
    try {
        LoadOnePass(dataSet, plans, c, end);
    } catch (const platform::Exception&) {
        for (int row = dataSet.RecordCount() - 1; row >= before; --row) {
            dataSet.DeleteRow(row);
        }
        if (LumoJson::Validate(json, end) != TType::Array) {
            return;
        }
        LoadValidated(dataSet, plans, json, end);
    }
}

std::string Save(const TMemTableEh& dataSet) {
    std::string json;
    TLumoJsonWriter w(json);
    std::vector<QByteArray> keys;
    for (int f = 0; f < dataSet.FieldCount(); ++f) {
        keys.push_back(dataSet.FieldName(f).toLower().toUtf8());
    }
    w.BeginArray();
    for (int row = 0; row < dataSet.RecordCount(); ++row) {
        w.BeginObject();
        for (int f = 0; f < dataSet.FieldCount(); ++f) {
            const TFieldType type = dataSet.FieldType(f);
            const TFieldStorage storage = platform::FieldStorageOf(type);
            if (type == platform::ftTime || type == platform::ftUnknown || type == platform::ftBytes ||
                type == platform::ftVarBytes) {
                continue;
            }
            w.Key(keys[static_cast<std::size_t>(f)].constData(),
                  static_cast<std::size_t>(keys[static_cast<std::size_t>(f)].size()));
            if (dataSet.IsNull(row, f)) {
                w.Null();
                continue;
            }
            switch (storage) {
            case TFieldStorage::Text: {
                const QByteArray t = dataSet.AsBytes(row, f);
                w.StringUtf8(t.constData(), static_cast<std::size_t>(t.size()));
                break;
            }
            case TFieldStorage::Integer:
                w.Integer(dataSet.AsInteger(row, f));
                break;
            case TFieldStorage::Boolean:
                w.Boolean(dataSet.AsBoolean(row, f));
                break;
            case TFieldStorage::Float:
                w.Float(dataSet.AsFloat(row, f));
                break;
            case TFieldStorage::DateTime: {
                std::string& out = w.Raw();
                out += '"';
                if (type == platform::ftDate) {
                    LumoWireDateTime::AppendDate(out, dataSet.AsDateTime(row, f));
                } else {
                    LumoWireDateTime::AppendDateTime(out, dataSet.AsDateTime(row, f));
                }
                out += '"';
                break;
            }
            case TFieldStorage::Bytes: {
                const QByteArray b = dataSet.AsBytes(row, f);
                std::string& out = w.Raw();
                out += '"';
                LumoTransportBase64::EncodeAppend(out, b.constData(), static_cast<std::size_t>(b.size()));
                out += '"';
                break;
            }
            }
        }
        w.EndObject();
    }
    w.EndArray();
    return json;
}

} // namespace LumoDataSetMapper
