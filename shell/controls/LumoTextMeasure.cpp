#include "shell/controls/LumoTextMeasure.h"

#include <QFontMetricsF>

namespace {

// Past this many texts of one font the cache is emptied and fills again with what is shown now.
constexpr qsizetype MaxTexts = 8192;
// A grid draws in its own font and a bold or coloured variant or two; more is not a grid's page.
constexpr std::size_t MaxFonts = 8;

struct TElidedKey {
    QString Text;
    int Width;
    bool operator==(const TElidedKey& AOther) const { return Width == AOther.Width && Text == AOther.Text; }
};

size_t qHash(const TElidedKey& AKey, size_t ASeed = 0) noexcept { return qHashMulti(ASeed, AKey.Text, AKey.Width); }

// Characters drawText lays out otherwise than one plain run (line breaks turned into blanks, tabs,
// other controls, the U+009C that parts a text's length variants): texts holding them are drawn by
// drawText itself.
bool PlainRun(const QString& AText) {
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

} // namespace

struct TLumoTextMeasure::TElided {
    QStaticText Shown; // the elided text laid out in the font
    bool Plain = false;
};

struct TLumoTextMeasure::TFontTexts {
    explicit TFontTexts(const QFont& AFont) : Font(AFont), LastAsked(AFont), Metrics(AFont) {
        const QFontMetricsF exact(AFont);
        LineHeight = exact.ascent() + exact.descent();
        // A static text's line includes the font's leading above its baseline; drawText's does not.
        Leading = qMax(qreal(0), exact.leading());
    }

    QFont Font;
    QFont LastAsked; // the copy of an equal font it was last asked for
    QFontMetrics Metrics;
    qreal LineHeight = 0; // of one line as drawText lays it out
    qreal Leading = 0;
    QHash<QString, int> Widths;
    QHash<TElidedKey, TElided> Elided;
};

TLumoTextMeasure::TLumoTextMeasure() = default;
TLumoTextMeasure::~TLumoTextMeasure() = default;

void TLumoTextMeasure::Clear() { FFonts.clear(); }

TLumoTextMeasure::TFontTexts& TLumoTextMeasure::For(const QFont& AFont) {
    // A painter hands every cell of a paint the same font: found by its identity, without comparing
    // families and sizes again.
    for (const auto& fontTexts : FFonts)
        if (fontTexts->LastAsked.isCopyOf(AFont))
            return *fontTexts;
    for (const auto& fontTexts : FFonts)
        if (fontTexts->Font == AFont) {
            fontTexts->LastAsked = AFont;
            return *fontTexts;
        }
    if (FFonts.size() >= MaxFonts)
        FFonts.clear();
    FFonts.push_back(std::make_unique<TFontTexts>(AFont));
    return *FFonts.back();
}

int TLumoTextMeasure::Width(const QFont& AFont, const QString& AText) {
    TFontTexts& texts = For(AFont);
    const auto found = texts.Widths.constFind(AText);
    if (found != texts.Widths.constEnd())
        return *found;
    if (texts.Widths.size() >= MaxTexts)
        texts.Widths.clear();
    const int width = texts.Metrics.horizontalAdvance(AText);
    texts.Widths.insert(AText, width);
    return width;
}

const TLumoTextMeasure::TElided& TLumoTextMeasure::ElidedIn(TFontTexts& AFontTexts, const QString& AText, int AWidth) {
    const TElidedKey key{AText, AWidth};
    auto found = AFontTexts.Elided.constFind(key);
    if (found != AFontTexts.Elided.constEnd())
        return *found;
    if (AFontTexts.Elided.size() >= MaxTexts)
        AFontTexts.Elided.clear();
    TElided elided;
    elided.Plain = PlainRun(AText);
    if (elided.Plain) {
        elided.Shown.setTextFormat(Qt::PlainText);
        // A text measured whole (the column fitting measures the first rows) that is narrower
        // than the room by a pixel or more is shown whole: elidedText would give it back as it is.
        const auto measured = AFontTexts.Widths.constFind(AText);
        elided.Shown.setText(measured != AFontTexts.Widths.constEnd() && *measured < AWidth
                                 ? AText
                                 : AFontTexts.Metrics.elidedText(AText, Qt::ElideRight, AWidth));
        elided.Shown.prepare(QTransform(), AFontTexts.Font);
    }
    return *AFontTexts.Elided.insert(key, elided);
}

QString TLumoTextMeasure::Elided(const QFont& AFont, const QString& AText, int AWidth) {
    TFontTexts& texts = For(AFont);
    const TElided& elided = ElidedIn(texts, AText, AWidth);
    return elided.Plain ? elided.Shown.text() : texts.Metrics.elidedText(AText, Qt::ElideRight, AWidth);
}

void TLumoTextMeasure::DrawElided(QPainter* APainter, const QRect& ARect, Qt::Alignment AHorizontal,
                                  const QString& AText) {
    TFontTexts& texts = For(APainter->font());
    const TElided& elided = ElidedIn(texts, AText, ARect.width());
    if (!elided.Plain) {
        APainter->drawText(ARect, int(AHorizontal | Qt::AlignVCenter | Qt::TextSingleLine),
                           texts.Metrics.elidedText(AText, Qt::ElideRight, ARect.width()));
        return;
    }
    // Where drawText puts one line: its natural width aligned in the rectangle, its height centred,
    // and clipped to the rectangle when it is the taller.
    const qreal width = elided.Shown.size().width();
    const qreal x = AHorizontal & Qt::AlignRight     ? ARect.x() + ARect.width() - width
                    : AHorizontal & Qt::AlignHCenter ? ARect.x() + (ARect.width() - width) / 2
                                                     : ARect.x();
    const qreal y = ARect.y() + (ARect.height() - texts.LineHeight) / 2 - texts.Leading;
    const bool clip = texts.LineHeight > ARect.height();
    if (clip) {
        APainter->save();
        APainter->setClipRect(ARect, Qt::IntersectClip);
    }
    APainter->drawStaticText(QPointF(x, y), elided.Shown);
    if (clip)
        APainter->restore();
}
