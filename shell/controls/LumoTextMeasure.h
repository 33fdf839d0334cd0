#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <memory>
#include <vector>

// Widths and elided forms of a grid's texts, each shaped once per font: a page shows the same
// few texts in many cells (states, regions, names, one date-time pattern), and it is fitted again
// on every reset and painted again on every scroll. What it holds depends only on the text, the
// font and the room, so it never goes stale; it is emptied when it grows past a few pages.
//
//   TLumoTextMeasure& texts = grid->TextMeasure();
//   const int w = texts.Width(font, text);               // QFontMetrics::horizontalAdvance
//   texts.DrawElided(painter, rect, Qt::AlignLeft, text); // drawText of elidedText, one line
class TLumoTextMeasure {
public:
    TLumoTextMeasure();
    ~TLumoTextMeasure();
    TLumoTextMeasure(const TLumoTextMeasure&) = delete;
    TLumoTextMeasure& operator=(const TLumoTextMeasure&) = delete;

    int Width(const QFont& AFont, const QString& AText);
    // What the painter's font shows of the text in the rectangle on one line, cut at the end with
    // an ellipsis where it does not fit, aligned horizontally as asked and centred vertically: as
    // drawText(ARect, AHorizontal | AlignVCenter | TextSingleLine, elidedText(...)) draws it.
    void DrawElided(QPainter* APainter, const QRect& ARect, Qt::Alignment AHorizontal, const QString& AText);
    // Forgets every width and elided text (a font's meaning changed, say a new screen).
    void Clear();

private:
    struct TFontTexts;
    TFontTexts& For(const QFont& AFont);

    std::vector<std::unique_ptr<TFontTexts>> FFonts;
};
