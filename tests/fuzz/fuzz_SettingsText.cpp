// libFuzzer target: arbitrary bytes (UTF-8) as the host's settings text. The splitter ends, and
// joining its items back never yields more text than it was given.

#include "shell/app/LumoSettingsText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList items = SplitLumoSettingsText(text);
    qsizetype length = 0;
    for (const QString& item : items)
        length += item.size();
    if (length > text.size())
        std::abort();
    return 0;
}
