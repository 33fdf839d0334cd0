/*
 * Walks the mailbox with key and mouse events, from the number filter to a button in the opened
 * form. Decide builds on OpenWaiting, which signs in, searches, picks the waiting row and passes
 * it to DoubleClick; that takes the form from the last detail request the bench's service
 * recorded. Returned pointers are borrowed: the road owns the boxes, the bench's host the forms.
 */
#include "tests/support/InboxRoad.h"

#include "modules/apply/card/CardApplyFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/frames/ModalFram.h"

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

TMailBoxFrame* TInboxRoad::OnScreen(TMailBoxFrame* ABox) {
    ABox->setGeometry(0, 0, 1300, 760);
    ABox->show();
    return ABox;
}

void TInboxRoad::Search(TMailBoxFrame* ABox, const QString& ANumber) {
    // Clears the earlier number first; otherwise searching "B2" after "A1" in the same box would
    // look for "A1B2".
    QTest::keyClick(ABox->edtCode(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(ABox->edtCode(), Qt::Key_Delete);
    QTest::keyClicks(ABox->edtCode(), ANumber);
    auto* button = ABox->findChild<QToolButton*>(QStringLiteral("btnSearch"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives the first match only. A form can have several mails, so OpenWaiting runs its own loop that
// also checks the state.
int TInboxRoad::RowOf(const TMailBoxFrame& ABox, const QString& ANumber) {
    for (int row = 0; row < ABox.mtMail()->RecordCount(); ++row)
        if (ABox.mtMail()->AsString(row, QStringLiteral("code")) == ANumber)
            return row;
    return -1;
}

// Reads the grid's display text, not the stored value, which is why OpenWaiting can compare it
// with 未审批. The table's field index serves as the grid's column.
QString TInboxRoad::Shown(const TMailBoxFrame& ABox, int ARow, const char* AField) {
    const int column = ABox.mtMail()->FieldByName(QLatin1String(AField));
    return ABox.dgMail()->model()->index(ARow, column).data().toString();
}

TLumoApplyFrame* TInboxRoad::DoubleClick(TMailBoxFrame* ABox, int ARow) {
    // Tells a form opened by this double-click from earlier ones: with 2 requests before and still
    // 2 after, nothing opened and the result is null.
    const int before = int(FBench.Service()->DetailRequests().size());
    TLumoDBGrid* grid = ABox->dgMail();
    const QModelIndex cell = grid->model()->index(ARow, ABox->mtMail()->FieldByName(QStringLiteral("topic")));
    const QPoint at = grid->visualRect(cell).center();
    // The box opens a form only for a double-click the pointer made on a data cell.
    QCursor::setPos(grid->viewport()->mapToGlobal(at));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    if (FBench.Service()->DetailRequests().size() == before)
        return nullptr;
    auto* frame = qobject_cast<TLumoApplyFrame*>(FBench.Service()->DetailRequests().last().Frame);
    if (!frame)
        return nullptr;
    // setParent hides a widget, so show has to come after it.
    frame->setParent(FBench.Host());
    frame->setGeometry(0, 0, 1100, 800);
    frame->show();
    frame->UpdateUI();
    return frame;
}

TLumoApplyFrame* TInboxRoad::OpenWaiting(const QString& AUser, const QString& ANumber) {
    // Signing in comes before the box is made, so the inbox is opened as AUser.
    FBench.SignIn(AUser);
    TMailBoxFrame* inbox = Box<TMailInBoxFrame>();
    Search(inbox, ANumber);
    // The form's mail of the step waiting for this user: its mails of earlier steps read 已审批.
    int row = -1;
    for (int r = 0; r < inbox->mtMail()->RecordCount() && row < 0; ++r)
        if (inbox->mtMail()->AsString(r, QStringLiteral("code")) == ANumber &&
            Shown(*inbox, r, "process_state") == QStringLiteral("未审批"))
            row = r;
    // QVERIFY2 fails with a bare return, which a function returning a pointer cannot contain. The
    // lambda takes that return, and currentTestFailed carries the outcome out of it.
    [&] { QVERIFY2(row >= 0, qPrintable(QStringLiteral("%1 finds no 未审批 mail of %2").arg(AUser, ANumber))); }();
    if (QTest::currentTestFailed())
        return nullptr;
    TLumoApplyFrame* frame = DoubleClick(inbox, row);
    [&] {
        QVERIFY2(frame, qPrintable(QStringLiteral("%1 could not open %2").arg(AUser, ANumber)));
        QCOMPARE(frame->ApplyMode(), amApproval);
    }();
    // An earlier failure in the same test function also gives null here, even if the form opened.
    return QTest::currentTestFailed() ? nullptr : frame;
}

QStringList TInboxRoad::Decide(const QString& AUser, const QString& ANumber, const QString& AButton) {
    TLumoApplyFrame* frame = OpenWaiting(AUser, ANumber);
    if (!frame)
        return {QStringLiteral("(not opened)")};
    if (auto* cards = qobject_cast<TCardApplyFrame*>(frame); cards && cards->cbCardFlag()->isEnabled()) {
        // The manufacturing step hands stock cards to the line before it consents.
        const auto previous =
            TModalFrame::SetShownHook([](TModalFrame* overlay) { PickStockCards(overlay->Frame(), 2); });
        cards->OpenDistributedCards(0);
        TModalFrame::SetShownHook(previous);
    }
    return ClickToolButton(frame, AButton);
}
