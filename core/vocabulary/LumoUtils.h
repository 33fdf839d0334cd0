#pragma once

#include "core/vocabulary/LumoTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

class QBuffer;

// Small stateless routines shared across the program. The styling of a new form or frame needs
// widgets and so lives with the frames of the shell; only its rule is here.

// A form or frame whose tag is this value keeps its own look.
inline constexpr int LumoNoStyleTag = 10;
inline bool ShouldStyleForm(int tag) { return tag != LumoNoStyleTag; }

// Display name of an application kind; an empty text for a card application or a return whose
// child type is not one of the system's.
QString GetApplyTypeName(TLumoApplyType AApplyType, int AChildType);
// How a form's approval state (apply_state_id) reads in the form query and the mailbox: "审批中"
// for no value and for 1 and 2, "已结案_同意" 3, "已结案_拒绝" 4, "已结案_撤回" 5, nothing else.
QString ApplyStateDisplayText(const QVariant& AState);

qint64 GetCurrentProcessIdValue();
qint64 GetCurrentThreadIdValue();

// A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
QString NewGuidString();

// Full file name of the module (executable or shared library) that holds `AAddressInModule`;
// with no address, the module that holds this code. A leading "\\?\" is removed.
QString GetPlainModuleFileName(const void* AAddressInModule = nullptr);
QString StripLongPathPrefix(const QString& AFileName);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
QString Base64Encode(QByteArrayView ABytes);
// Strict: the length must be a multiple of 4, only the standard alphabet, at most two "=" and
// only at the end. Anything else gives no value.
std::optional<QByteArray> TryBase64Decode(QByteArrayView AText);
std::optional<QByteArray> TryBase64Decode(const QString& AText);
// As TryBase64Decode, with an empty result for text that is not Base64 (including any text
// shorter than 4 characters).
QByteArray Base64Decode(QByteArrayView AText);
QByteArray Base64Decode(const QString& AText);

// Writes one information event to the system's event log; nothing for an empty text. Never
// raises.
void WriteEventLog(const QString& AText);

// The trace line "yy.mm.dd hh:nn:ss [ppppp]: message, ExceptionClass exception message".
QString FormatTraceLine(const QDateTime& AWhen, qint64 AProcessId, const QString& AMsg, const QString& AExceptClassName,
                        const QString& AExceptMsg);
// The trace line of `E` at the current local time for this process.
QString TraceLine(const std::exception& E, const QString& AMsg);
// Writes TraceLine(E, AMsg) to the event log. Callers pass a short tag of their place ("S",
// "GA.SD", ...) as the message. Never raises.
void TraceEvent(const std::exception& E, const QString& AMsg);

// The file system's error for a file that cannot be created: a failure of the machine, not a
// message of the system, so it is not an ELumoException.
class EFCreateError : public platform::Exception {
public:
    using platform::Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EFCreateError"); }
};

// Creates (or replaces) the file and writes the bytes. Raises EFCreateError when the file
// cannot be written.
void SaveStringToFile(const QString& AFileName, const QByteArray& ABytes);
// Makes the buffer hold exactly the bytes.
void LoadStringToStream(QBuffer& AStream, const QByteArray& ABytes);

// Splits a device number into its letter prefix and counter (see the implementation for the
// forms). The record is reset first and may hold a partial result when the answer is False.
bool ParseDeviceNum(const QString& ADeviceNum, TLumoDeviceNumRec& ARec);

[[noreturn]] void RaiseLumoError(const QString& AMsg);
[[noreturn]] void RaiseLumoError(const QString& ACode, const QString& AMsg);

// Eleven digits beginning 13 to 19.
bool IsMobileNumber(const QString& AText);
bool IsEmailAddress(const QString& AText);
// CJK ideographs U+4E00..U+9FA5, ASCII letters, digits and "_"; at least one.
bool IsValidName(const QString& AText);
