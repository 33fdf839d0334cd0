#pragma once

#include <QString>

class QLabel;
class QWidget;

// Texts from outside (a server's error message, a user name a sign-in reply carries) can be of any
// length, and a box or label lays out every character it is given before it shows: a million
// characters keep the window from answering for minutes and push the box's buttons off the screen.
// Boxes, labels and captions therefore show a bounded part of such a text; whatever is cut off
// goes to the event log whole, so nothing is lost to whoever looks into a failure.
// The bounds are for such texts only: a text the client composes itself (the About box's system
// information) is shown whole (RunOwnTextMessageBox, LumoPrompt.h).

// What a message box shows at most (its buttons stay on the screen, also with a narrow box full
// of Chinese text), and what a one-line label or a caption shows at most.
constexpr qsizetype kLumoShownMessageChars = 1000;
constexpr int kLumoShownMessageLines = 20;
constexpr qsizetype kLumoShownLabelChars = 256;

// The text cut to AMaxChars UTF-16 units and AMaxLines lines, with "…" where it was cut; never
// inside a surrogate pair. A text within both bounds is given back as it is.
QString LumoBoundedText(const QString& AText, qsizetype AMaxChars, int AMaxLines = -1);

// The text as a message box shows it; a cut text goes to the event log whole.
QString LumoShownMessage(const QString& AText);
// The text as a one-line label or a caption shows it; a cut text goes to the event log whole.
QString LumoShownLabel(const QString& AText);

// Sets a label's text, or a window's caption, bounded as above.
void LumoSetShownText(QLabel* ALabel, const QString& AText);
void LumoSetShownCaption(QWidget* AWindow, const QString& AText);
