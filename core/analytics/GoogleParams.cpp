#include "core/analytics/GoogleAnalytics.h"

namespace {

bool NeedsEscape(unsigned char c) {
    if (c < 0x21 || c >= 0x7F) // control characters, the blank, DEL and every non-ASCII byte
        return true;
    static constexpr char kReserved[] = "\"%<>[\\]^`{|};/?:@=&#+";
    for (const char* p = kReserved; *p; ++p) {
        if (c == static_cast<unsigned char>(*p))
            return true;
    }
    return false;
}

} // namespace

QString TGoogleAnalytics::Escape(const QString& AValue) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = AValue.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return QString::fromLatin1(out);
}

void TGoogleParams::SetValue(const QString& AName, const QString& AValue) {
    std::lock_guard<std::mutex> guard(FLock);
    for (qsizetype i = 0; i < FList.size(); ++i) {
        if (FList[i].first == AName) {
            if (AValue.isEmpty())
                FList.removeAt(i);
            else
                FList[i].second = AValue;
            FDirty = true;
            return;
        }
    }
    if (!AValue.isEmpty()) {
        FList.append({AName, AValue});
        FDirty = true;
    }
}

QString TGoogleParams::Value(const QString& AName) const {
    std::lock_guard<std::mutex> guard(FLock);
    for (const auto& pair : FList) {
        if (pair.first == AName)
            return pair.second;
    }
    return {};
}

bool TGoogleParams::IsEmpty() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FList.isEmpty();
}

void TGoogleParams::Clear() {
    std::lock_guard<std::mutex> guard(FLock);
    FList.clear();
    FDirty = true;
}

QString TGoogleParams::GetFormatData() const {
    std::lock_guard<std::mutex> guard(FLock);
    if (FDirty) {
        FCacheData.clear();
        for (const auto& [name, value] : FList)
            FCacheData += QLatin1Char('&') + name + QLatin1Char('=') + TGoogleAnalytics::Escape(value);
        FDirty = false;
    }
    return FCacheData;
}
