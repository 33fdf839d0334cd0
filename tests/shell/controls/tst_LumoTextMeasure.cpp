// The grid's measured and elided texts: widths as the font metrics give them, and a text drawn
// where drawText of its elided form draws it, whether it fits, is cut, or holds a tab.
#include "shell/controls/LumoTextMeasure.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>

namespace {

// Where the text's ink lies in an image drawn with one of the two ways.
QRect Ink(const std::function<void(QPainter&, const QRect&)>& ADraw, const QFont& AFont, const QRect& ACell) {
    QImage image(ACell.size() + QSize(20, 20), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(AFont);
        painter.setPen(Qt::black);
        ADraw(painter, ACell);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QImage Drawn(TLumoTextMeasure& ATexts, const QFont& AFont, const QRect& ACell, const QString& AText) {
    QImage image(ACell.size() + QSize(20, 20), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(AFont);
    painter.setPen(Qt::black);
    ATexts.DrawElided(&painter, ACell, Qt::AlignLeft, AText);
    return image;
}

// Texts of the kinds a grid shows, and the edges of the way a width is found.
void AddTexts() {
    QTest::addColumn<QString>("text");
    QTest::newRow("date-time") << QStringLiteral("0000-00-00 00:00:00");
    QTest::newRow("name") << QStringLiteral("张伟");
    QTest::newRow("empty") << QString();
    QTest::newRow("card number") << QStringLiteral("HX100000123");
    QTest::newRow("mixed scripts") << QStringLiteral("用户123 研发部 Ab");
    QTest::newRow("kerned pairs") << QStringLiteral("AVAWAY To. Ty, fi ffl");
    QTest::newRow("accents") << QStringLiteral("Ölçü señor Đặng");
    QTest::newRow("right to left") << QStringLiteral("مرحبا שלום 12");
    QTest::newRow("a blank first") << QStringLiteral(" 急用");
    QTest::newRow("blanks last") << QStringLiteral("急用  ");
    QTest::newRow("a tab") << QStringLiteral("a\tb c");
    QTest::newRow("length variants") << QStringLiteral("long text") + QChar(0x9C) + QStringLiteral("short");
}

} // namespace

class TestTextMeasure : public QObject {
    Q_OBJECT

private slots:
    void widthsAreTheFontsOwn_data() { AddTexts(); }
    void widthsAreTheFontsOwn() {
        QFETCH(QString, text);
        TLumoTextMeasure texts;
        QFont bold = QApplication::font();
        bold.setBold(true);
        // Larger and slanted: a slanted line's laid-out width reaches past its advance.
        QFont slanted = QApplication::font();
        slanted.setPointSizeF(slanted.pointSizeF() * 1.7);
        slanted.setItalic(true);
        for (const QFont& font : {QApplication::font(), bold, slanted})
            for (int twice = 0; twice < 2; ++twice)
                QCOMPARE(texts.Width(font, text), QFontMetrics(font).horizontalAdvance(text));
    }

    // A text whose width the fitting asked first is drawn pixel for pixel as one drawn unasked, in
    // a room it fits with a pixel to spare, one it just fills, and one that cuts it.
    void drawnTheSameWhenMeasuredFirst_data() { AddTexts(); }
    void drawnTheSameWhenMeasuredFirst() {
        QFETCH(QString, text);
        const QFont font = QApplication::font();
        const int width = QFontMetrics(font).horizontalAdvance(text);
        for (const int room : {width + 1, width, width / 2}) {
            const QRect cell(10, 10, room, 23);
            TLumoTextMeasure unasked, measured;
            measured.Width(font, text);
            const QImage expected = Drawn(unasked, font, cell, text);
            for (int twice = 0; twice < 2; ++twice)
                QVERIFY2(Drawn(measured, font, cell, text) == expected, qPrintable(QString::number(room)));
        }
    }

    void drawsWhereDrawTextDraws_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignment");
        const int left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
        for (const int alignment : {left, right, centre}) {
            const QByteArray name = alignment == left ? "left" : alignment == right ? "right" : "centred";
            QTest::addRow("%s, fits", name.constData()) << QStringLiteral("HX100000123") << 160 << alignment;
            QTest::addRow("%s, cut", name.constData())
                << QStringLiteral("客户名称 很长的名字 1234567") << 60 << alignment;
            QTest::addRow("%s, a tab", name.constData()) << QStringLiteral("a\tb c") << 120 << alignment;
        }
    }
    void drawsWhereDrawTextDraws() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, alignment);
        const QFont font = QApplication::font();
        const QRect cell(10, 10, width, 23);
        TLumoTextMeasure texts;
        const auto ours = [&](QPainter& painter, const QRect& rect) {
            texts.DrawElided(&painter, rect, Qt::Alignment(alignment), text);
        };
        const auto qts = [&](QPainter& painter, const QRect& rect) {
            painter.drawText(rect, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
        };
        const QRect expected = Ink(qts, font, cell);
        for (int twice = 0; twice < 2; ++twice) {
            const QRect got = Ink(ours, font, cell);
            QVERIFY(!got.isEmpty());
            QVERIFY2(qAbs(got.left() - expected.left()) <= 1 && qAbs(got.right() - expected.right()) <= 1 &&
                         qAbs(got.top() - expected.top()) <= 1 && qAbs(got.bottom() - expected.bottom()) <= 1,
                     qPrintable(QStringLiteral("drawn at %1,%2 %3x%4, drawText at %5,%6 %7x%8")
                                    .arg(got.x())
                                    .arg(got.y())
                                    .arg(got.width())
                                    .arg(got.height())
                                    .arg(expected.x())
                                    .arg(expected.y())
                                    .arg(expected.width())
                                    .arg(expected.height())));
        }
    }
};

QTEST_MAIN(TestTextMeasure)
#include "tst_LumoTextMeasure.moc"
