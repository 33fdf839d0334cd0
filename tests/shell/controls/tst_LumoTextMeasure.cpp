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

} // namespace

class TestTextMeasure : public QObject {
    Q_OBJECT

private slots:
    void widthsAreTheFontsOwn() {
        TLumoTextMeasure texts;
        QFont bold = QApplication::font();
        bold.setBold(true);
        for (const QFont& font : {QApplication::font(), bold})
            for (const QString& text : {QStringLiteral("0000-00-00 00:00:00"), QStringLiteral("张伟"), QString()})
                for (int twice = 0; twice < 2; ++twice)
                    QCOMPARE(texts.Width(font, text), QFontMetrics(font).horizontalAdvance(text));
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
