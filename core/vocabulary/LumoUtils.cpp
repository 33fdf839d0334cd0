#include "core/vocabulary/LumoUtils.h"

#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTransportBase64.h"
#include "platform/eventlog/EventLog.h"
#include "platform/rtl/ExceptionDetail.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

QString GetApplyTypeName(TLumoApplyType AApplyType, int AChildType) {
    const auto& workflows = WorkFlowTypeNames();
    switch (AApplyType) {
    case atCardApply:
        return CardApplyTypeNames()[AChildType];
    case atProductApply:
        return workflows[wfOperateProduct1Apply];
    case atReturnApply:
        switch (AChildType) {
        case NomarlReturnCard:
            return workflows[wfReturnCardApply];
        case BigCustomerReturnCard:
            return workflows[wfBigReturnCardApply];
        default:
            return {};
        }
    case atHandleApply:
        return workflows[wfHandCard1Apply];
    case atLostApply:
        return workflows[wfLostCard1Apply];
    case atAccountApply:
        return workflows[wfAccountApply];
    case atAccountHandOver:
        return workflows[wfAccountHandOver];
    case atCustomerAssetApply:
        return workflows[wfCustomerAssetApply];
    case atActivityApply:
        return workflows[wfActivityApply];
    }
    return {};
}

QString ApplyStateDisplayText(const QVariant& AState) {
    if (!AState.isValid() || AState.isNull())
        return QStringLiteral("审批中");
    switch (AState.toInt()) {
    case 1:
    case 2:
        return QStringLiteral("审批中");
    case 3:
        return QStringLiteral("已结案_同意");
    case 4:
        return QStringLiteral("已结案_拒绝");
    case 5:
        return QStringLiteral("已结案_撤回");
    default:
        return {};
    }
}

qint64 GetCurrentProcessIdValue() { return QCoreApplication::applicationPid(); }

qint64 GetCurrentThreadIdValue() {
#ifdef _WIN32
    return qint64(::GetCurrentThreadId());
#else
    return qint64(::gettid());
#endif
}

QString NewGuidString() {
    // QUuid cannot fail to produce a value; a null one would print as the all-zero GUID anyway.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString StripLongPathPrefix(const QString& AFileName) {
    static const QString prefix = QStringLiteral("\\\\?\\");
    return AFileName.startsWith(prefix) ? AFileName.mid(prefix.size()) : AFileName;
}

QString GetPlainModuleFileName(const void* AAddressInModule) {
    if (!AAddressInModule) {
        AAddressInModule = reinterpret_cast<const void*>(&GetPlainModuleFileName);
    }
#ifdef _WIN32
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(AAddressInModule), &module)) {
        return {};
    }
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
        if (n == 0) {
            return {};
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return StripLongPathPrefix(QString::fromStdWString(buffer));
#else
    Dl_info info{};
    if (dladdr(AAddressInModule, &info) == 0 || !info.dli_fname || !*info.dli_fname) {
        return {};
    }
    // The main program is reported under the name it was started with, which may be relative
    // to a working folder that has changed since; the kernel knows its real path.
    const QString reported = QString::fromLocal8Bit(info.dli_fname);
    if (QFileInfo(reported).isAbsolute()) {
        return reported;
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#endif
}

// ---- Base64 -------------------------------------------------------------------------------
// One strict codec serves both these helpers and the transport text.

QString Base64Encode(QByteArrayView ABytes) { return QString::fromLatin1(LumoTransportBase64::Encode(ABytes)); }

std::optional<QByteArray> TryBase64Decode(QByteArrayView AText) {
    QByteArray out;
    if (!LumoTransportBase64::Decode(AText, out)) {
        return std::nullopt;
    }
    return out;
}

std::optional<QByteArray> TryBase64Decode(const QString& AText) {
    // Any character outside Latin-1 is outside the alphabet; toLatin1 would turn it into "?".
    for (QChar c : AText) {
        if (c.unicode() > 0x7F) {
            return std::nullopt;
        }
    }
    return TryBase64Decode(QByteArrayView(AText.toLatin1()));
}

QByteArray Base64Decode(QByteArrayView AText) { return TryBase64Decode(AText).value_or(QByteArray()); }

QByteArray Base64Decode(const QString& AText) { return TryBase64Decode(AText).value_or(QByteArray()); }

// ---- Event log ----------------------------------------------------------------------------

void WriteEventLog(const QString& AText) {
    if (AText.isEmpty()) {
        return;
    }
    try {
        platform::eventlog::Write(AText);
    } catch (...) {
        // A log that cannot be written must not turn a reported failure into a new one.
    }
}

QString FormatTraceLine(const QDateTime& AWhen, qint64 AProcessId, const QString& AMsg, const QString& AExceptClassName,
                        const QString& AExceptMsg) {
    // Built by concatenation: the message and the exception text are data and may hold "%".
    const QString pid = AProcessId < 0 ? QString::number(AProcessId)
                                       : QString::number(AProcessId).rightJustified(5, QLatin1Char('0'));
    return AWhen.toString(QStringLiteral("yy.MM.dd HH:mm:ss")) + QStringLiteral(" [") + pid + QStringLiteral("]: ") +
           AMsg + QStringLiteral(", ") + AExceptClassName + QLatin1Char(' ') + AExceptMsg;
}

QString TraceLine(const std::exception& E, const QString& AMsg) {
    const auto* own = dynamic_cast<const platform::Exception*>(&E);
    const auto* detailed = dynamic_cast<const platform::IExceptionDetail*>(&E);
    const QString text = detailed ? detailed->Detail() : own ? own->Message() : QString::fromUtf8(E.what());
    return FormatTraceLine(QDateTime::currentDateTime(), GetCurrentProcessIdValue(), AMsg,
                           platform::ExceptionClassName(E), text);
}

void TraceEvent(const std::exception& E, const QString& AMsg) {
    try {
        WriteEventLog(TraceLine(E, AMsg));
    } catch (...) {
        // Formatting can only fail for want of memory; tracing never raises.
    }
}

// ---- Files --------------------------------------------------------------------------------

void SaveStringToFile(const QString& AFileName, const QByteArray& ABytes) {
    // Written beside the target and renamed over it, so a reader never sees half a file and a
    // failed write leaves the old file in place.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ABytes) != ABytes.size() || !file.commit()) {
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
    }
}

void LoadStringToStream(QBuffer& AStream, const QByteArray& ABytes) {
    const bool wasOpen = AStream.isOpen();
    const auto mode = AStream.openMode();
    if (wasOpen) {
        AStream.close();
    }
    AStream.setData(ABytes);
    if (wasOpen) {
        AStream.open(mode);
    }
}

// ---- Device numbers -----------------------------------------------------------------------

namespace {

// Decimal digits only (no sign, blanks or hexadecimal forms), at least one, value <= `max`.
bool ReadDecimal(QStringView text, quint64 max, quint64& value) {
    if (text.isEmpty()) {
        return false;
    }
    value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        value = value * 10 + quint64(c.unicode() - '0');
        if (value > max) {
            return false;
        }
    }
    return true;
}

constexpr quint64 kCounterMax = 0xFFFFFFFFull;
// Added to the digits of a dashed number ("123-4567890"), whose area code is "U".
constexpr quint64 kDashedCounterBase = 100000000ull;

} // namespace

// Two forms:
//  - "ddd-ddddddd" (a dash as the 4th character): area "U", counter = the digits without the
//    dash read as one number + 100000000;
//  - up to two letters A-Z followed by the counter ("AB1234567", "123456").
// The counter is decimal and must lie within 1..4294967295.
bool ParseDeviceNum(const QString& ADeviceNum, TLumoDeviceNumRec& ARec) {
    ARec = TLumoDeviceNumRec{};
    const QString text = ADeviceNum.toUpper();
    if (text.isEmpty()) {
        return false;
    }
    quint64 value = 0;
    if (text.size() >= 4 && text.at(3) == QLatin1Char('-')) {
        ARec.AreaCode = QStringLiteral("U");
        const QString digits = text.left(3) + text.mid(4);
        if (!ReadDecimal(digits, kCounterMax - kDashedCounterBase, value)) {
            return false;
        }
        ARec.Counter = quint32(value + kDashedCounterBase);
        return true;
    }
    qsizetype letters = 0;
    while (letters < text.size() && text.at(letters) >= QLatin1Char('A') && text.at(letters) <= QLatin1Char('Z')) {
        ++letters;
    }
    if (letters == text.size()) {
        letters = 0;
    }
    ARec.AreaCode = text.left(letters);
    if (!ReadDecimal(QStringView(text).mid(letters), kCounterMax, value)) {
        return false;
    }
    ARec.Counter = quint32(value);
    return letters <= 2 && ARec.Counter != 0;
}

// ---- Errors -------------------------------------------------------------------------------

void RaiseLumoError(const QString& AMsg) { throw ELumoException(AMsg); }

void RaiseLumoError(const QString& ACode, const QString& AMsg) { throw ELumoException(ACode, AMsg); }

// ---- Validators ---------------------------------------------------------------------------

namespace {

// The whole text must match: the pattern is wrapped in \A(?:...)\z, never "^...$", since "$"
// also matches before a final line break.
QRegularExpression Whole(const QString& pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

} // namespace

bool IsMobileNumber(const QString& AText) {
    static const QRegularExpression re = Whole(QStringLiteral("1[3-9][0-9]{9}"));
    return re.match(AText).hasMatch();
}

bool IsEmailAddress(const QString& AText) {
    static const QRegularExpression re =
        Whole(QStringLiteral("[A-Za-z0-9]+([-_.][A-Za-z0-9]+)*@([A-Za-z0-9]+[-.])+[A-Za-z0-9]{2,4}"));
    return re.match(AText).hasMatch();
}

bool IsValidName(const QString& AText) {
    static const QRegularExpression re = Whole(QStringLiteral("[\\x{4E00}-\\x{9FA5}A-Za-z0-9_]+"));
    return re.match(AText).hasMatch();
}
