// libFuzzer entry over the .xlsx reader: any bytes must either read or raise XlsxError.
#include "platform/xlsx/XlsxReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::XlsxLimits limits;
    limits.MaxEntrySize = 8 * 1024 * 1024;
    limits.MaxTotalSize = 16 * 1024 * 1024;
    limits.MaxCells = 200000;
    try {
        const platform::XlsxSheet sheet = platform::XlsxReader::ReadFirstSheetFromBytes(bytes, limits);
        // Touch what callers touch.
        for (int row = sheet.FirstRow(); row <= sheet.LastRow() && row < sheet.FirstRow() + 64; ++row)
            (void)sheet.Text(row, 0);
    } catch (const platform::XlsxError&) {
    }
    return 0;
}
