// The stock-card picker by hand against the development server, as scripts/run serves it.
#include "core/session/LumoSessionManager.h"
#include "modules/pickers/card/CardSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tests/support/DevServerSession.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

class TestCardPickersDevServer : public QObject {
    Q_OBJECT

private slots:
    // The line's use and type, then a region and a device-number range narrow the stock.
    void stockCardsOfTheLine() {
        TDevServerSession session;
        session.SignIn(QStringLiteral("zhaoliu")); // the manufacturing manager hands out stock cards
        // The address has to be set before Execute, because the picker already sends its first
        // requests while it sets up.
        TLumoSessionManager::Instance()->SetLastServer(session.OlderApiUrl());
        QWidget host;
        host.resize(1000, 700);
        host.show();
        TLumoLocalFormService service(&host);
        // Execute runs the picker modally, so the whole dialogue sits in this hook, which must be
        // installed first and must end by confirming or cancelling.
        auto previous = TModalFrame::SetShownHook([](TModalFrame* overlay) {
            auto* frame = qobject_cast<TCardSelectFrame*>(overlay->Frame());
            QVERIFY(frame);
            QCOMPARE(frame->RecordCount(), 12);
            QCOMPARE(frame->cbCounty()->count(), 2);
            // Twelve cards with every third in the region leaves 12 / 3 = 4 rows after the search.
            frame->cbCounty()->setCurrentIndex(1); // 华南: every third card
            frame->acSerch()->trigger();
            QCOMPARE(frame->RecordCount(), 4);
            frame->acClear()->trigger();
            const QString first =
                frame->mtCards()->AsString(0, frame->mtCards()->FieldByName(QStringLiteral("card_id")));
            // Both ends of the range count: if row 0 holds id 101, the text is "101-103" and three
            // cards match. The region was cleared first, since it would narrow the range further.
            frame->edtDeviceNum()->setText(first + QLatin1Char('-') + QString::number(first.toInt() + 2));
            frame->acSerch()->trigger();
            QCOMPARE(frame->RecordCount(), 3);
            // The title box takes its new state first; the signal emitted by hand then stands for
            // the click that applies it to the rows.
            frame->dgCards()->SetChecked(true);
            emit frame->dgCards()->TitleBtnClick(0);
            frame->acAdd()->trigger();
            frame->acConfirm()->trigger();
        });
        QList<TLumoCardInfo> cards;
        // No held cards are passed in this call, so the answer is just the three cards added in
        // the hook.
        QVERIFY(TCardSelectFrame::Execute({}, gduTrial, gdtNet, cards));
        TModalFrame::SetShownHook(previous);
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0].DeviceUse, gduTrial);
        QCOMPARE(cards[0].DeviceType, gdtNet);
        QVERIFY(cards[0].DeviceNum.startsWith(QStringLiteral("SK")));
    }
};

QTEST_MAIN(TestCardPickersDevServer)
#include "tst_CardPickersDevServer.moc"
