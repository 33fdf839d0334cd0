/*
 * Checks how a batch of products is merged into an existing list, with both written as short text.
 * List() and P() turn the text into records, the merge changes the first list in place, and Text()
 * turns the result back, so one string compare covers order, parents, counts and features.
 */
#include "modules/apply/LumoProductUtils.h"

#include <QtTest>

namespace {
// "P1" top-level, "P3:G" a part of package G, "P1#5" top-level with user count 5.
TLumoProductInfo P(const QString& shorthand) {
    TLumoProductInfo p;
    QString code = shorthand;
    // The count is cut off before the colon split, or it would end up in the parent code.
    if (code.contains(QLatin1Char('#'))) {
        p.UserCount = code.section(QLatin1Char('#'), 1).toInt();
        code = code.section(QLatin1Char('#'), 0, 0);
    }
    p.ProductCode = code.section(QLatin1Char(':'), 0, 0);
    // Without a colon this section is empty, which marks the product as top-level.
    p.ParentCode = code.section(QLatin1Char(':'), 1);
    // The feature repeats the count, so Text() can tell when a count was copied without its
    // feature list.
    p.FeatureList = {{QStringLiteral("f"), p.ProductCode, QString::number(p.UserCount)}};
    return p;
}
QList<TLumoProductInfo> List(const QString& shorthands) {
    QList<TLumoProductInfo> list;
    // Skipping empty parts turns "" into an empty list instead of one blank product.
    for (const QString& s : shorthands.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list << P(s);
    return list;
}
QString Text(const QList<TLumoProductInfo>& list) {
    QStringList parts;
    for (const TLumoProductInfo& p : list) {
        QString s = p.ProductCode;
        if (!p.ParentCode.isEmpty())
            s += QLatin1Char(':') + p.ParentCode;
        // A count of 0 is left out, matching the shorthand without "#".
        if (p.UserCount)
            s += QLatin1Char('#') + QString::number(p.UserCount);
        // value(0) yields a default entry when the list is empty, so a lost feature list is
        // flagged instead of read out of range.
        if (p.FeatureList.value(0).FeatureValue != QString::number(p.UserCount))
            s += QStringLiteral("!features"); // the whole record travels, feature list included
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}
} // namespace

class TestLumoProductUtils : public QObject {
    Q_OBJECT

private slots:
    // Items match by product code. An unknown code is appended, a top-level match is replaced, and
    // an existing part of a package is left as it is.
    void merge_data() {
        QTest::addColumn<QString>("exist");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("merged");
        QTest::newRow("empty batch") << "P1 P2"
                                     << ""
                                     << "P1 P2";
        QTest::newRow("into empty") << ""
                                    << "P1"
                                    << "P1";
        QTest::newRow("new appended") << "P1"
                                      << "P2"
                                      << "P1 P2";
        QTest::newRow("top-level replaced in place") << "P1 P2"
                                                     << "P1#5"
                                                     << "P1#5 P2";
        // P3 is taken out, the last item P5 moves into its slot, and P3:G goes to the end: P5 P4
        // P3:G.
        QTest::newRow("part replaces top-level, last fills gap") << "P3 P4 P5"
                                                                 << "P3:G"
                                                                 << "P5 P4 P3:G";
        QTest::newRow("part of a package left alone") << "P3:G P4"
                                                      << "P3"
                                                      << "P3:G P4";
        QTest::newRow("part against part left alone") << "P3:G"
                                                      << "P3:H"
                                                      << "P3:G";
        // P2#1 is appended first, then P2#7 finds and replaces it, so each batch item must search
        // the updated list.
        QTest::newRow("second sees the first's change") << "P1"
                                                        << "P2#1 P2#7"
                                                        << "P1 P2#7";
        // The search stops at the first P1, so the second keeps its count of 2.
        QTest::newRow("duplicate code: first match only") << "P1#1 P1#2"
                                                          << "P1#9"
                                                          << "P1#9 P1#2";
        // The removed item is also the last one, so there is nothing to move into its place.
        QTest::newRow("only item replaced by a part") << "P3"
                                                      << "P3:G"
                                                      << "P3:G";
    }
    void merge() {
        QFETCH(QString, exist);
        QFETCH(QString, batch);
        QFETCH(QString, merged);
        QList<TLumoProductInfo> list = List(exist);
        TLumoProductUtils::MergeProductInfos(list, List(batch));
        QCOMPARE(Text(list), merged);
    }
};

QTEST_GUILESS_MAIN(TestLumoProductUtils)
#include "tst_LumoProductUtils.moc"
