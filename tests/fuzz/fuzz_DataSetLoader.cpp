// libFuzzer target: arbitrary bytes as a reply table (plain JSON and Base64), loaded into a table
// with a field of every type, then written back and loaded again.

#include "core/transport/text/LumoDataUtils.h"

#include <cstdint>
#include <cstdlib>

namespace {

void AddFields(platform::TMemTableEh& t) {
    const std::pair<const char*, platform::TFieldType> fields[] = {
        {"s", platform::ftString},   {"i", platform::ftInteger},  {"l", platform::ftLargeint},
        {"b", platform::ftBoolean},  {"f", platform::ftFloat},    {"c", platform::ftCurrency},
        {"d", platform::ftDate},     {"t", platform::ftDateTime}, {"x", platform::ftBlob},
        {"m", platform::ftWideMemo}, {"h", platform::ftTime},     {"q", platform::ftFixedChar},
    };
    for (const auto& [name, type] : fields) {
        t.AddField(QString::fromLatin1(name), type);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    platform::TMemTableEh table;
    AddFields(table);
    try {
        TLumoDataUtils::LoadDataSetFromJson(table, bytes);
    } catch (const platform::Exception&) {
    }
    try {
        TLumoDataUtils::LoadDataSetFromJsonData(table, bytes);
    } catch (const platform::Exception&) {
    }
    for (int row = 0; row < table.RecordCount(); ++row) {
        for (int f = 0; f < table.FieldCount(); ++f) {
            (void)table.data(table.index(row, f));
        }
    }
    // What was stored writes out as table text that loads again in full.
    platform::TMemTableEh again;
    for (int f = 0; f < table.FieldCount(); ++f) {
        again.AddField(table.FieldName(f), table.FieldType(f));
    }
    const QByteArray text = TLumoDataUtils::SaveDataSetToJsonData(table);
    TLumoDataUtils::LoadDataSetFromJsonData(again, text);
    if (again.RecordCount() != table.RecordCount()) {
        std::abort();
    }
    return 0;
}
