#include "shell/controls/LumoShownText.h"

#include "platform/eventlog/EventLog.h"

#include <QLabel>
#include <QWidget>

namespace {

// The place where the text is cut, or -1 when it is shown whole.
qsizetype CutAt(const QString& AText, qsizetype AMaxChars, int AMaxLines) {
    qsizetype cut = AText.size() > AMaxChars ? AMaxChars : -1;
    if (AMaxLines > 0) {
        int lines = 1;
        const qsizetype end = cut < 0 ? AText.size() : cut;
        for (qsizetype i = 0; i < end; ++i) {
            if (AText[i] == QLatin1Char('\n') && ++lines > AMaxLines) {
                cut = i;
                break;
            }
        }
    }
    if (cut < 0)
        return -1;
    // "…" takes the place of the last character kept, so the text stays within its bound.
    if (cut > 0 && cut == AMaxChars)
        --cut;
    if (cut > 0 && AText[cut - 1].isHighSurrogate())
        --cut;
    return cut;
}

QString Shown(const QString& AText, qsizetype AMaxChars, int AMaxLines) {
    const qsizetype cut = CutAt(AText, AMaxChars, AMaxLines);
    if (cut < 0)
        return AText;
    try {
        platform::eventlog::Write(
            QStringLiteral("A text of %1 characters was shown cut to %2: ").arg(AText.size()).arg(cut) + AText);
    } catch (...) {
        // A log that cannot be written must not keep the box from showing.
    }
    return AText.left(cut) + QChar(0x2026);
}

} // namespace

QString LumoBoundedText(const QString& AText, qsizetype AMaxChars, int AMaxLines) {
    const qsizetype cut = CutAt(AText, AMaxChars, AMaxLines);
    return cut < 0 ? AText : AText.left(cut) + QChar(0x2026);
}

QString LumoShownMessage(const QString& AText) { return Shown(AText, kLumoShownMessageChars, kLumoShownMessageLines); }

QString LumoShownLabel(const QString& AText) { return Shown(AText, kLumoShownLabelChars, -1); }

void LumoSetShownText(QLabel* ALabel, const QString& AText) { ALabel->setText(LumoShownLabel(AText)); }

void LumoSetShownCaption(QWidget* AWindow, const QString& AText) { AWindow->setWindowTitle(LumoShownLabel(AText)); }
