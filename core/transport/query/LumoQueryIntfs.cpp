/*
 * Converts string lists and state sets to and from the texts with one entry a line that the
 * messages carry. LinesText and TextLines alone know the format, and every method here goes
 * through them, so both directions stay in step.
 */
#include "core/transport/query/LumoQueryCardIntfs.h"
#include "core/transport/query/LumoQueryCustomerIntfs.h"

#include <QRegularExpression>

namespace LumoDataIntfs {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// One entry a line, each line ended by CR LF (a string list's text).
QString LinesText(const QStringList& ALines) {
    QString text;
    for (const QString& line : ALines)
        text += line + kLineBreak;
    return text;
}

// The lines of a text, split at CR LF, LF or CR; a final line break ends the last line.
QStringList TextLines(const QString& AText) {
    // CR LF comes first so that it counts as one break; with CR tried before it, each pair would
    // yield an extra empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = AText.split(breaks);
    // Removes one empty piece at most: "A\r\n" splits into "A" and "" and gives one line, an empty
    // text gives none, and "A\r\n\r\n" keeps its blank second line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void TLumoCheckDeviceStateRequest::LoadParams(const QStringList& ADeviceNums, TLumoDeviceStateTypeSet ALimitStateSet) {
    SetDeviceNums(LinesText(ADeviceNums));
    QStringList states;
    // States go out as ordinals in ascending order, so 0 and 2 give "0\r\n2\r\n". Reordering the
    // enumeration would change what such a text means.
    for (int ordinal = 0; ordinal < LumoEnumCount<TLumoDeviceStateType>; ++ordinal) {
        if (ALimitStateSet.Contains(static_cast<TLumoDeviceStateType>(ordinal)))
            states.append(QString::number(ordinal));
    }
    SetLimitStateSet(LinesText(states));
}

void TLumoCheckDeviceStateRequest::ParseParams(QStringList& ADeviceNums,
                                               TLumoDeviceStateTypeSet& ALimitStateSet) const {
    ADeviceNums = TextLines(DeviceNums());
    // Starts from an empty set, so states the caller passed in do not survive.
    ALimitStateSet = {};
    for (const QString& line : TextLines(LimitStateSet())) {
        bool ok = false;
        // A line that is not an integer is skipped, and the lines after it still count.
        const int ordinal = line.toInt(&ok);
        if (ok)
            ALimitStateSet.Include(static_cast<TLumoDeviceStateType>(ordinal));
    }
}

void TLumoCreateAssetNumResponse::SaveAssetNums(QStringList& AAssetNums) const { AAssetNums = TextLines(AssetNums()); }

void TLumoCreateAssetNumResponse::LoadAssetNums(const QStringList& AAssetNums) { SetAssetNums(LinesText(AAssetNums)); }

void TLumoQueryAssetNumResponse::SaveAssetNums(QStringList& AAssetNums) const { AAssetNums = TextLines(AssetNums()); }

void TLumoQueryAssetNumResponse::LoadAssetNums(const QStringList& AAssetNums) { SetAssetNums(LinesText(AAssetNums)); }

} // namespace LumoDataIntfs
