// libFuzzer target: arbitrary bytes as the single sign-on server's answer to a token check. A
// user code is only ever reported together with success.

#include "shell/mainwindow/LumoSignOnReply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString userCode = QStringLiteral("stale");
    const bool accepted = ParseSignOnReply(body, userCode);
    if (accepted && userCode.isEmpty())
        std::abort();
    return 0;
}
