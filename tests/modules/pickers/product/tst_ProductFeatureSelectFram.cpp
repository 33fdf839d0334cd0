/*
 * Checks the picker for products with features: which products it offers, which value, day count
 * and dates it accepts, and what it leaves in the context on confirm. The tests go through Run,
 * which opens the modal picker over the loopback server, lets the test fill the editors, presses
 * confirm and returns the outcome with the message texts. The server's product list is set once
 * for the class, and the picker sees a change to it at the next opening. The last test empties
 * that list, so a test added behind it must set the list again.
 */
#include "ProductFrameTest.h"
#include "ProductTestServer.h"
#include "modules/pickers/product/ProductFeatureSelectFram.h"
#include "shell/frames/LumoLocalFormService.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>

using platform::TDateTime;

namespace {

// The feature values start out empty, so a value found after confirm came from the picker.
// Consumption(1, ...) has ID 1, product number 501 and code F1.
TLumoProductInfo Consumption(int AId, const QString& AName, const QStringList& AFeatures) {
    TLumoProductInfo product = MakeProduct(AId, 500 + AId, ptYun, QStringLiteral("F%1").arg(AId));
    product.ProductName = AName;
    for (const QString& feature : AFeatures)
        product.FeatureList.append({feature, feature + QStringLiteral("-code"), QString()});
    return product;
}

} // namespace

class TestProductFeatureSelectFram : public QObject {
    Q_OBJECT
    TProductFrameFixture F;

    // Runs the picker; `AFill` sets the editors, then confirm is pressed and the picker cancelled
    // if it stays open. Answers whether it was confirmed, with the boxes shown.
    bool Run(TProductFeatureSelectContext& AContext, const std::function<void(TTProductFeatureSelectFrame*)>& AFill,
             QStringList& AMessages) {
        TLumoPromptScript prompts;
        bool confirmed = false;
        OnShown<TTProductFeatureSelectFrame>(
            [&](TTProductFeatureSelectFrame* frame) {
                // A failed check leaves only AFill, so confirm is still pressed, and OnShown then
                // closes the frame.
                AFill(frame);
                frame->acConfirm()->trigger();
                // A message box means that confirm was refused and the frame is still open;
                // without the cancel the modal loop would not end.
                if (!prompts.Prompts().isEmpty())
                    frame->acCancel()->trigger();
            },
            [&] { confirmed = TTProductFeatureSelectFrame::Execute(&AContext); });
        AMessages = prompts.Messages();
        return confirmed;
    }

private slots:
    void initTestCase() {
        F.Start();
        // Product 2 has no feature and is there to be left out, so the combo box offers products 1
        // and 3. Product 1 has two features, which lets a test see that only the first receives
        // the value.
        F.Server->SetFeatureProducts(
            {Consumption(1, QStringLiteral("短信包"), {QStringLiteral("条数"), QStringLiteral("其他")}),
             Consumption(2, QStringLiteral("无功能"), {}),
             Consumption(3, QStringLiteral("存储包"), {QStringLiteral("容量")})});
    }
    void cleanupTestCase() { F.Stop(); }

    void authValue_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1000000") << "1000000" << false;
        QTest::newRow("abc") << "abc" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("999999") << "999999" << true;
        // 007 passes as a number within 1 to 999999, and the text itself is stored, zeros
        // included.
        QTest::newRow("leading zeros kept") << "007" << true;
    }
    void authValue() {
        QFETCH(QString, value);
        QFETCH(bool, ok);
        TProductFeatureSelectContext context;
        context.SetCommonTrialType(pttDay);
        context.SetCommonTrialDay(30);
        context.SetMaxTrialDay(365);
        QStringList messages;
        const bool confirmed = Run(
            context,
            [&](TTProductFeatureSelectFrame* frame) {
                // The day count is proposed from the context, so only the value needs filling
                // here.
                QCOMPARE(frame->edtAuthDay()->text(), QStringLiteral("30"));
                frame->edtAuthValue()->setText(value);
            },
            messages);
        QCOMPARE(confirmed, ok);
        QCOMPARE(messages, ok ? QStringList() : QStringList{QStringLiteral("授权值须为1~999999的正整数")});
        if (!ok)
            return;
        const TLumoProductInfo& product = context.ProductInfo();
        // ID 1 is the first product offered: the test makes no choice of its own, so this is the
        // picker's default.
        QCOMPARE(product.ID, 1);
        QCOMPARE(product.FeatureList.size(), 2);
        QCOMPARE(product.FeatureList[0].FeatureValue, value);
        QCOMPARE(product.FeatureList[1].FeatureValue, QString());
        QCOMPARE(product.UserCount, 1);
        QCOMPARE(product.TrialDay, 30);
        QCOMPARE(product.TrialType, pttDay);
    }

    void trialDays_data() {
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("ok");
        QTest::newRow("365") << "365" << true;
        QTest::newRow("366") << "366" << false;
        QTest::newRow("0") << "0" << false;
    }
    void trialDays() {
        QFETCH(QString, days);
        QFETCH(bool, ok);
        TProductFeatureSelectContext context;
        context.SetCommonTrialType(pttDay);
        context.SetMaxTrialDay(365);
        QStringList messages;
        QCOMPARE(Run(
                     context,
                     [&](TTProductFeatureSelectFrame* frame) {
                         // A valid value keeps the value check out of the way, so that a refusal
                         // can only come from the days.
                         frame->edtAuthValue()->setText(QStringLiteral("5"));
                         frame->edtAuthDay()->setText(days);
                     },
                     messages),
                 ok);
        QCOMPARE(messages, ok ? QStringList() : QStringList{QStringLiteral("授权时间须为1~365的正整数")});
    }

    void trialDates_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("ok");
        // Both limits are inclusive: the end may fall on the day of the proposed end, and start
        // and end may be the same day.
        QTest::newRow("end on the proposed end") << QDate(2025, 1, 1) << QDate(2025, 6, 30) << true;
        QTest::newRow("equal dates") << QDate(2025, 6, 30) << QDate(2025, 6, 30) << true;
        QTest::newRow("one day later") << QDate(2025, 1, 1) << QDate(2025, 7, 1) << false;
        QTest::newRow("start after end") << QDate(2025, 3, 2) << QDate(2025, 3, 1) << false;
    }
    void trialDates() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, ok);
        TProductFeatureSelectContext context;
        context.SetCommonTrialType(pttDate);
        context.SetCommonTrialStartDate(TDateTime::FromDate(2025, 1, 1));
        // The proposed end carries the time 23:59:59, while the message names only its day.
        context.SetCommonTrialEndDate(TDateTime::FromDateTime(2025, 6, 30, 23, 59, 59));
        QStringList messages;
        QCOMPARE(Run(
                     context,
                     [&](TTProductFeatureSelectFrame* frame) {
                         // Date mode has no use for a day count, so its panel is hidden.
                         QVERIFY(frame->pnlAuthDay()->isHidden());
                         QCOMPARE(frame->edtEndTime()->date(), QDate(2025, 6, 30));
                         frame->edtAuthValue()->setText(QStringLiteral("5"));
                         frame->edtStartTime()->setDate(start);
                         frame->edtEndTime()->setDate(end);
                     },
                     messages),
                 ok);
        const QString limit = QStringLiteral("2025-06-30");
        QCOMPARE(messages,
                 ok ? QStringList()
                    : QStringList{QStringLiteral("授权开始时间须小于结束时间, 且结束时间要小于%1").arg(limit)});
        // Only the day is compared, which leaves the time of the stored end open.
        if (ok)
            QCOMPARE(context.ProductInfo().TrialEndDate.Date(), end);
    }

    // Products without a feature are not offered; a change of product shows its first feature.
    void productChoice() {
        TProductFeatureSelectContext context;
        context.SetCommonTrialType(pttDay);
        context.SetMaxTrialDay(10);
        QStringList messages;
        QVERIFY(Run(
            context,
            [](TTProductFeatureSelectFrame* frame) {
                QCOMPARE(frame->cbProductFeature()->count(), 2);
                QCOMPARE(frame->lblProductFeatureCode()->text(), QStringLiteral("条数"));
                frame->cbProductFeature()->setCurrentIndex(1);
                QCOMPARE(frame->lblProductFeatureCode()->text(), QStringLiteral("容量"));
                // Both entries are within range; 10 days equals the ceiling of 10 and is still
                // accepted.
                frame->edtAuthValue()->setText(QStringLiteral("10"));
                frame->edtAuthDay()->setText(QStringLiteral("10"));
            },
            messages));
        QCOMPARE(context.ProductInfo().ID, 3);
        QCOMPARE(context.ProductInfo().FeatureList[0].FeatureValue, QStringLiteral("10"));

        // With no products at all the picker still opens, and confirm is refused with a single
        // message. Product 3, confirmed above through the same context, does not count as a
        // choice.
        F.Server->SetFeatureProducts({});
        QVERIFY(!Run(
            context,
            [](TTProductFeatureSelectFrame* frame) {
                QVERIFY(frame->lblProductFeatureCode()->text().isEmpty());
                frame->edtAuthValue()->setText(QStringLiteral("10"));
            },
            messages));
        QCOMPARE(messages, QStringList{QStringLiteral("请先选择产品")});
    }
};

QTEST_MAIN(TestProductFeatureSelectFram)
#include "tst_ProductFeatureSelectFram.moc"
