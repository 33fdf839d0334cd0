/*
 * Converts sign-in secrets to the marked text kept in the store and back. Writing protects the
 * UTF-8 bytes, encodes them as Base64 and puts the marker in front; reading uses that marker to
 * choose between unprotecting and a fallback for unmarked values. Failure to protect comes back as
 * an empty string, which the storing path turns into a log entry and an exception.
 */
#include "core/session/LumoStoredSecret.h"

#include "core/util/OrvidCompressUtils.h"
#include "core/util/OrvidStrUtils.h"
#include "core/vocabulary/LumoTypes.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/protect/Protect.h"

#include <QStringDecoder>

namespace LumoStoredSecret {

namespace {

const QString kMarker = QStringLiteral("P1:");

// No value means the marker is absent and the caller applies its own fallback; an empty string
// means a marked text that could not be decoded or unprotected.
std::optional<QString> Unprotect(const QString& AStored) {
    if (!AStored.startsWith(kMarker)) {
        return std::nullopt;
    }
    // Only the part after the marker is Base64: "P1:QUJD" passes "QUJD" on.
    const auto blob = TryBase64Decode(AStored.mid(kMarker.size()));
    const auto data = blob ? platform::protect::Unprotect(*blob) : std::nullopt;
    return data ? QString::fromUtf8(*data) : QString();
}

// One decoding step of the earlier form; a malformed input gives nothing instead of raising.
template <typename Step> QByteArray Tolerant(Step step) {
    try {
        return step();
    } catch (const EConvertError&) {
        return {};
    } catch (const EZLibError&) {
        return {};
    }
}

} // namespace

QString Protect(const QString& ASecret) {
    const QByteArray blob = platform::protect::Protect(ASecret.toUtf8());
    return blob.isEmpty() ? QString() : kMarker + Base64Encode(blob);
}

namespace {

// Why protection cannot be used, for the event log.
void LogKeyProblem(const QString& AWhat) {
    const QString problem = platform::protect::KeyProblem();
    WriteEventLog(
        QStringLiteral("%1: %2").arg(AWhat, problem.isEmpty() ? QStringLiteral("data protection failed") : problem));
}

} // namespace

QString ProtectForStore(const QString& ASecret) {
    QString stored = Protect(ASecret);
    if (!stored.isEmpty()) {
        return stored;
    }
    LogKeyProblem(QStringLiteral("Secrets not stored, the stored ones left as they are"));
    throw ELumoException(QStringLiteral("数据保护密钥文件 %1 无法使用，本次登录的密码和令牌没有保存，"
                                        "此前保存的内容保持不变。请恢复该文件；或将其删除，"
                                        "下次登录时会生成新的密钥（此前保存的密码将无法再读取）。")
                             .arg(platform::protect::KeyFile()));
}

void RaiseTokenNotStored() {
    LogKeyProblem(QStringLiteral("Token not stored; the user name stored, the remembered password forgotten"));
    throw ELumoException(QStringLiteral("数据保护密钥文件 %1 无法使用，本次登录的令牌没有保存；"
                                        "用户名已保存，此前记住的密码已按您的选择清除。请恢复该文件；"
                                        "或将其删除，下次登录时会生成新的密钥。")
                             .arg(platform::protect::KeyFile()));
}

// Unmarked values do not depend on the key, so they are passed over; a marked one is logged only
// when the key itself has a problem.
void ReportUnreadable(const QString& AStored, const QString& AValueName) {
    if (!AStored.startsWith(kMarker)) {
        return;
    }
    if (const QString problem = platform::protect::KeyProblem(); !problem.isEmpty()) {
        WriteEventLog(QStringLiteral("The stored %1 cannot be read: %2").arg(AValueName, problem));
    }
}

QString ReadPassword(const QString& AStored) {
    if (AStored.isEmpty()) {
        return {};
    }
    // A marked but unreadable value returns empty here and never reaches the earlier form's
    // decoder.
    if (const auto secret = Unprotect(AStored)) {
        return *secret;
    }
    return DecodeEarlierForm(AStored);
}

// An unmarked token is returned unchanged, while a marked one that cannot be read becomes empty.
QString ReadToken(const QString& AStored) { return Unprotect(AStored).value_or(AStored); }

// Undoes the layers from the outside in: Base64 and inflate, twice, then hex digits to bytes, so
// "4142" gives 0x41 0x42.
QString DecodeEarlierForm(const QString& AStored) {
    const QByteArray outer = Tolerant([&] { return ZDecompressStr(OrvidStrUtils::Base64Decode(AStored)); });
    const QByteArray hex =
        Tolerant([&] { return ZDecompressStr(OrvidStrUtils::Base64Decode(QString::fromLatin1(outer))); });
    QByteArray bytes;
    if (!OrvidStrUtils::HexDecode(QString::fromLatin1(hex), bytes)) {
        return {};
    }
    // These bytes are in the system's encoding, unlike the UTF-8 of the marked form.
    return QStringDecoder(QStringDecoder::System).decode(bytes);
}

} // namespace LumoStoredSecret
