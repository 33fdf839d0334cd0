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
//   const QString shown = texts.Elided(font, text, 80);   // what DrawElided shows in 80 px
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
    // The text DrawElided shows in a room that wide: QFontMetrics::elidedText, cut at the end.
    QString Elided(const QFont& AFont, const QString& AText, int AWidth);
    // Forgets every width and elided text (a font's meaning changed, say a new screen).
    void Clear();

private:
    struct TFontTexts;
    struct TElided;
    TFontTexts& For(const QFont& AFont);
    const TElided& ElidedIn(TFontTexts& AFontTexts, const QString& AText, int AWidth);

    std::vector<std::unique_ptr<TFontTexts>> FFonts;
};
