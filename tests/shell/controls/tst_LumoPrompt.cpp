/*
 * Checks which dialog each message routine opens, with what caption, icon, buttons and text, and
 * what answer it hands back. Most tests never wait for a user: a script or a prompt handler
 * receives the prepared dialog and supplies the answer. The others let the real dialog run and
 * answer it from a timer, which has to be armed before the call because the call blocks until the
 * dialog closes. Whether task dialogs are available is a switch shared by the whole process; tests
 * turn it off to reach the fallback forms, and it is turned on again after each of them.
 */
#include "shell/controls/LumoDialogUtils.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/ShowConfrimMessageFrm.h"
#include "shell/controls/ShowInfoMessageFrm.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
enum TRoutine { rInfo, rConfirm, rConfirmBox, rWarning, rDialogTask };

// Gives routines of different signatures one shape, so that a table row can name any of them. The
// two that return no answer yield 0, which the caller must not compare with the scripted one.
int Call(TRoutine routine, int flags) {
    const QString message = QStringLiteral("消息");
    switch (routine) {
    case rInfo:
        LumoPromptUtils::ShowInfo(message);
        return 0;
    case rConfirm:
        return LumoPromptUtils::ShowConfirm(message, flags);
    case rConfirmBox:
        return LumoDialogUtils::ShowConfirmBox(message, flags);
    case rWarning:
        LumoDialogUtils::ShowWarningBox(message);
        return 0;
    case rDialogTask:
        // Icon and button set travel in one number, the set in the low eight bits. For 27401 the
        // shift gives icon 107 and the mask gives set 9.
        return LumoDialogUtils::ShowTaskDialog(message, QStringLiteral("标题"), flags >> 8, flags & 0xFF);
    }
    return -1;
}

// Clicks a button of the next modal dialog once it is up, or closes it when no name is given.
void AnswerNextModal(const QString& buttonName) {
    // A zero timer fires only when an event loop runs, and the next loop to run is the modal
    // dialog's own.
    QTimer::singleShot(0, [buttonName] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        if (buttonName.isEmpty()) {
            modal->close();
            return;
        }
        // The search goes by object name, not by the text on the button, so it does not depend on
        // the translation.
        auto* button = modal->findChild<QPushButton*>(buttonName);
        QVERIFY(button);
        button->click();
    });
}
} // namespace

class TestPrompts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, also after a failed one, so
    // a row without task dialogs cannot affect the next.
    void cleanup() { SetTaskDialogAvailable(true); }

    void boxes_data() {
        QTest::addColumn<int>("routine");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("taskDialogs");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QList<int>>("buttons");

        // The order inside each list matters: it is compared with the prompt's buttons, and the
        // last entry serves as the scripted answer.
        const QList<int> ok{IDOK}, yesNo{IDYES, IDNO}, yesNoCancel{IDYES, IDNO, IDCANCEL}, okCancel{IDOK, IDCANCEL};
        const int info = QMessageBox::Information, question = QMessageBox::Question;
        const int warning = QMessageBox::Warning;
        const QString tip = QStringLiteral("提示"), confirm = QStringLiteral("确认"), warn = QStringLiteral("警告");
        const int qYesNo = MB_ICONQUESTION | MB_YESNO, qYesNoCancel = MB_ICONQUESTION | MB_YESNOCANCEL;

        QTest::newRow("info") << int(rInfo) << 0 << true << int(pkTaskDialog) << tip << info << ok;
        QTest::newRow("info, own form") << int(rInfo) << 0 << false << int(pkInfoForm) << tip << info << ok;
        QTest::newRow("confirm 0") << int(rConfirm) << 0 << true << int(pkTaskDialog) << confirm << question << yesNo;
        QTest::newRow("confirm yes/no") << int(rConfirm) << qYesNo << true << int(pkTaskDialog) << confirm << question
                                        << yesNo;
        QTest::newRow("confirm, own form")
            << int(rConfirm) << 0 << false << int(pkConfirmForm) << confirm << question << yesNo;
        // Even with task dialogs available, ShowConfirm is expected to use a message box for three
        // buttons, where ShowConfirmBox below uses a task dialog for the same flags.
        QTest::newRow("confirm yes/no/cancel")
            << int(rConfirm) << qYesNoCancel << true << int(pkMessageBox) << confirm << question << yesNoCancel;
        QTest::newRow("confirm warning ok/cancel") << int(rConfirm) << (MB_ICONWARNING | MB_OKCANCEL) << true
                                                   << int(pkMessageBox) << confirm << warning << okCancel;
        QTest::newRow("confirm box yes/no")
            << int(rConfirmBox) << qYesNo << true << int(pkTaskDialog) << confirm << question << yesNo;
        // Without task dialogs the two confirm routines part: ShowConfirm opens its own form,
        // ShowConfirmBox a message box.
        QTest::newRow("confirm box yes/no, fallback")
            << int(rConfirmBox) << qYesNo << false << int(pkMessageBox) << confirm << question << yesNo;
        QTest::newRow("confirm box yes/no/cancel")
            << int(rConfirmBox) << qYesNoCancel << true << int(pkTaskDialog) << confirm << question << yesNoCancel;
        // Flags of 0 mean different things to the two routines: yes/no for ShowConfirm, OK/Cancel
        // in a message box for ShowConfirmBox.
        QTest::newRow("confirm box 0") << int(rConfirmBox) << 0 << true << int(pkMessageBox) << confirm << question
                                       << okCancel;
        QTest::newRow("warning") << int(rWarning) << 0 << true << int(pkTaskDialog) << warn << warning << ok;
        QTest::newRow("warning, fallback") << int(rWarning) << 0 << false << int(pkMessageBox) << warn << warning << ok;

        const QString title = QStringLiteral("标题");
        // Adds a ShowTaskDialog row with task dialogs switched off, packing icon and set the way
        // Call unpacks them: 106 and 1 become 27137.
        auto fallback = [&](const char* name, int icon, int buttons, int qIcon, QList<int> ids) {
            QTest::newRow(name) << int(rDialogTask) << (icon << 8 | buttons) << false << int(pkMessageBox) << title
                                << qIcon << ids;
        };
        fallback("fallback set 1", 106, 1, info, ok);
        fallback("fallback set 9", 107, 9, warning, okCancel);
        fallback("fallback set 56", 105, 56, QMessageBox::Critical, {IDABORT, IDRETRY, IDIGNORE});
        fallback("fallback set 14", 104, 14, question, yesNoCancel);
        fallback("fallback set 6", 98, 6, QMessageBox::Critical, yesNo);
        fallback("fallback set 24", 50, 24, QMessageBox::NoIcon, {IDRETRY, IDCANCEL});
        // Set 3 is not mapped to buttons of its own; the row expects OK alone.
        fallback("fallback other set", 81, 3, info, ok);
    }
    void boxes() {
        QFETCH(int, routine);
        QFETCH(int, flags);
        QFETCH(bool, taskDialogs);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(QList<int>, buttons);
        SetTaskDialogAvailable(taskDialogs);
        // Where there are several buttons the last differs from the first, so a routine that
        // ignored the answer and returned its first button would be caught.
        const int answer = buttons.last();
        // Must exist before the call, or a real dialog would open and wait. It also records the
        // prompt for the checks below.
        TLumoPromptScript prompts({answer});
        const int result = Call(TRoutine(routine), flags);
        // Exactly one prompt also guarantees that taking the first one below is valid.
        QCOMPARE(prompts.Count(), 1);
        const TLumoPrompt& prompt = prompts.Prompts().first();
        QCOMPARE(int(prompt.Kind), kind);
        QCOMPARE(prompt.Caption, caption);
        QCOMPARE(int(prompt.Icon), icon);
        QCOMPARE(prompt.Buttons, buttons);
        QCOMPARE(prompt.Message, QStringLiteral("消息"));
        if (routine != rInfo && routine != rWarning)
            QCOMPARE(result, answer);
    }

    void textsArePlain() {
        QList<Qt::TextFormat> formats;
        // A message box reports its format directly. In other dialogs the label is found by its
        // text, which equals the message only if the markup was handed over unchanged.
        auto previous = SetPromptHandler([&](TLumoPrompt& prompt) {
            if (auto* box = qobject_cast<QMessageBox*>(prompt.Dialog))
                formats << box->textFormat();
            else
                for (QLabel* label : prompt.Dialog->findChildren<QLabel*>())
                    if (label->text() == prompt.Message)
                        formats << label->textFormat();
            return IDOK;
        });
        // Qt's labels and message boxes guess the format by default and would take this text for
        // rich text, so plain text has to be set explicitly.
        const QString markup = QStringLiteral("<b>粗体</b><img src=x>");
        LumoPromptUtils::ShowInfo(markup);
        SetTaskDialogAvailable(false);
        LumoPromptUtils::ShowInfo(markup);
        LumoPromptUtils::ShowConfirm(markup);
        SetPromptHandler(previous);
        // One entry per call: a prompt whose message label was not found would leave the list
        // short and fail here too.
        QCOMPARE(formats, QList<Qt::TextFormat>(3, Qt::PlainText));
    }

    void ownConfirmFormAnswers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << "btnOK" << IDYES;
        QTest::newRow("no") << "btnCancel" << IDNO;
        // The empty name makes the helper close the window instead of clicking, which has to count
        // as No.
        QTest::newRow("closed") << QString() << IDNO;
    }
    void ownConfirmFormAnswers() {
        QFETCH(QString, button);
        QFETCH(int, answer);
        // The button names belong to the routine's own form, so task dialogs are switched off to
        // bring it up.
        SetTaskDialogAvailable(false);
        AnswerNextModal(button);
        QCOMPARE(LumoPromptUtils::ShowConfirm(QStringLiteral("确定要关闭吗？")), answer);
    }

    void ownInfoFormCloses() {
        SetTaskDialogAvailable(false);
        AnswerNextModal("btnOK");
        LumoPromptUtils::ShowInfo(QStringLiteral("提交成功"));
        // The call has returned by now, so no modal window may be left over.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void closingAYesNoBoxAnswersNo() {
        // Task dialogs are available here, and the dialog that comes up has to be a QMessageBox
        // for the cast to succeed.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("确认"));
            // The box offers only yes and no, so Escape has no cancel button to press and must
            // come back as No.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(LumoPromptUtils::ShowConfirm(QStringLiteral("确认删除？")), IDNO);
    }

    void scriptAnswersInOrderThenFallsBack() {
        // Two answers are queued for three prompts. The first two calls use up IDYES and IDNO, and
        // the third gets the fallback IDCANCEL.
        TLumoPromptScript prompts({IDYES, IDNO}, IDCANCEL);
        QCOMPARE(LumoPromptUtils::ShowConfirm("a"), IDYES);
        QCOMPARE(LumoPromptUtils::ShowConfirm("b"), IDNO);
        QCOMPARE(LumoDialogUtils::ShowConfirmBox("c", MB_ICONQUESTION | MB_YESNOCANCEL), IDCANCEL);
        QCOMPARE(prompts.Messages(), (QStringList{"a", "b", "c"}));
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_LumoPrompt.moc"
