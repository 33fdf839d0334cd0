/*
 * Tests the password rule alone and then the dialog built on it. The rule is run directly on
 * sample texts; the dialog is driven through its fields, button and action while hint, enabled
 * states and result are read back. Where the request itself is not the subject, a recording
 * changer takes its place, so a case can see whether a password was handed on and choose the
 * answer. One case leaves the changer out and lets the dialog talk to a local test server. The
 * user id is set anew before each case.
 */
#include "shell/controls/password/ChangeUserPasswordFrm.h"

#include "core/session/LumoSessionManager.h"
#include "platform/rtl/Exception.h"
#include "shell/controls/LumoPrompt.h"
#include "tests/core/transport/query/ManagerTestSupport.h"

#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Lets the verdict be stored in a QVariant, which the test's data columns and QFETCH rely on.
Q_DECLARE_METATYPE(TLumoPasswordVerdict)

namespace {

// The blank at the start belongs to the text and is compared with it.
const QString kRuleHint = QStringLiteral(" 注：长度大于8位,必须包含字母数字和特殊字符");

// Keeps every call with its id and password and gives back a preset answer, which is true unless a
// case changes it.
struct TChangerCalls {
    QList<QPair<int, QString>> Calls;
    bool Answer = true;
    TChangeUserPasswordForm::TPasswordChanger Changer() {
        // The function holds a pointer to this object, so the object must outlive the form that
        // calls it. The cases declare it before the form, which makes it the last of the two to
        // go.
        return [this](int id, const QString& password) {
            Calls.append({id, password});
            return Answer;
        };
    }
};

} // namespace

class TestChangeUserPasswordForm : public QObject {
    Q_OBJECT
private slots:
    // Runs before every case; 42 is the id expected later in the recorded call and in the request.
    void init() { TLumoSessionManager::Instance()->SetUserId(42); }

    void rule_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<TLumoPasswordVerdict>("verdict");
        QTest::newRow("letters and a digit, no special") << "abcdefg1" << pvMissing;
        QTest::newRow("one letter made punctuation") << "abcdef!1" << pvValid;
        // The lower limit is inclusive: 8 characters pass, and the next row with 7 does not,
        // although it has a letter, a digit and a special character.
        QTest::newRow("exactly 8") << "a!1bcdef" << pvValid;
        QTest::newRow("7 characters") << "a!1bcde" << pvTooShort;
        // An empty text lacks everything, yet the verdict is about its length: that is decided
        // before the kinds of characters.
        QTest::newRow("empty") << "" << pvTooShort;
        QTest::newRow("digits only") << "12345678" << pvMissing;
        QTest::newRow("no digit") << "abcdefg!" << pvMissing;
        QTest::newRow("no letter") << "1234567!" << pvMissing;
        // The characters after "a1" are edges of the punctuation blocks in ASCII, which lie before
        // and after the digits and the two letter ranges.
        QTest::newRow("each special range") << "a1/:@[`{~" << pvValid;
        QTest::newRow("blank is no special") << "abc def1" << pvMissing;
        // Four Chinese characters and "ab1!" make 8. In the next row six of them and "1!" also
        // make 8, but no letter is left, so the length is met and the kinds are not.
        QTest::newRow("Chinese counts for length only") << "密码密码ab1!" << pvValid;
        QTest::newRow("Chinese is no letter") << "密码密码密码1!" << pvMissing;
        QTest::newRow("full-width letters are none") << QString::fromUtf8("ａｂｃｄ１２!!") << pvMissing;
        // Four emoji and "a1!" are 7 characters but 11 UTF-16 units, since each emoji takes two.
        // Counting with QString::size() would wrongly pass the length.
        QTest::newRow("characters, not UTF-16 units") << QString::fromUtf8("😀😀😀😀a1!") << pvTooShort;
    }
    void rule() {
        QFETCH(QString, password);
        QFETCH(TLumoPasswordVerdict, verdict);
        QCOMPARE(CheckUserPassword(password), verdict);
    }

    void ruleRunsOnEveryChangeOfTheText() {
        TChangeUserPasswordForm form;
        QVERIFY(form.edtConfirmPassword()->isReadOnly());
        QVERIFY(!form.btnConfim()->isEnabled());
        QCOMPARE(form.LabelPasswordHint()->text(), kRuleHint);

        // Typing sends one key at a time, so the text grows through seven lengths that are too
        // short and ends at 8 characters without a special one.
        QTest::keyClicks(form.edtPassword(), "abcdefg1");
        QCOMPARE(form.LabelPasswordHint()->text(), QStringLiteral(" 注意! 密码需包含字母数字和特殊字符!"));
        QCOMPARE(form.LabelPasswordHint()->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(form.edtConfirmPassword()->isReadOnly());
        QVERIFY(!form.btnConfim()->isEnabled());

        form.edtPassword()->setText("abcdef!1"); // as a paste would
        QCOMPARE(form.LabelPasswordHint()->text(), kRuleHint);
        QCOMPARE(form.LabelPasswordHint()->palette().color(QPalette::WindowText), QColor(51, 122, 183));
        QVERIFY(!form.edtConfirmPassword()->isReadOnly());
        QVERIFY(form.btnConfim()->isEnabled());

        // Removes the "1" at the end, which leaves "abcdef!" with 7 characters. The button goes
        // off at once, while the hint about the length waits until the second field is clicked.
        QTest::keyClick(form.edtPassword(), Qt::Key_Backspace);
        QVERIFY(!form.btnConfim()->isEnabled());
        QCOMPARE(form.LabelPasswordHint()->text(), kRuleHint); // too short: the hint stays

        QTest::mouseClick(form.edtConfirmPassword(), Qt::LeftButton);
        QCOMPARE(form.LabelPasswordHint()->text(), QStringLiteral(" 注意! 密码长度需大于八位!"));
        QVERIFY(form.edtConfirmPassword()->isReadOnly());
    }

    void differentTextsNeverReachTheServer() {
        TLumoPromptScript prompts;
        TChangerCalls changer;
        TChangeUserPasswordForm form;
        form.SetPasswordChanger(changer.Changer());
        // Both texts satisfy the rule by themselves, so the difference is the one thing that can
        // stop the change.
        form.edtPassword()->setText("abcdef!1");
        form.edtConfirmPassword()->setText("abcdef!2");
        form.actConfirm()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{"两次密码不一致，请重新输入"});
        QVERIFY(changer.Calls.isEmpty());
        // 0 is also QDialog::Rejected, so it shows that the form was not accepted, not that it was
        // closed.
        QCOMPARE(form.result(), 0);
    }

    void confirmChecksTheRuleAgain() {
        TLumoPromptScript prompts;
        TChangerCalls changer;
        TChangeUserPasswordForm form;
        form.SetPasswordChanger(changer.Changer());
        // Both fields are equal, so it is the rule and not the comparison that must stop this one.
        // It does so without a message.
        form.edtPassword()->setText("abcdefg1");
        form.edtConfirmPassword()->setText("abcdefg1");
        form.actConfirm()->trigger(); // the button is disabled, the action is not
        QVERIFY(changer.Calls.isEmpty());
        QCOMPARE(prompts.Count(), 0);
    }

    void serverAnswerDecides_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("changed") << true << int(QDialog::Accepted);
        QTest::newRow("refused: the form stays") << false << 0;
    }
    void serverAnswerDecides() {
        QFETCH(bool, answer);
        QFETCH(int, result);
        TChangerCalls changer;
        changer.Answer = answer;
        TChangeUserPasswordForm form;
        form.SetPasswordChanger(changer.Changer());
        // The blanks at the start and in the middle must reach the changer unchanged; trimming
        // would store another password than the one typed.
        form.edtPassword()->setText(" p@ss w0rd");
        form.edtConfirmPassword()->setText(" p@ss w0rd");
        form.btnConfim()->click();
        QCOMPARE(changer.Calls, (QList<QPair<int, QString>>{{42, " p@ss w0rd"}}));
        QCOMPARE(form.result(), result);
    }

    void passwordGoesToTheOlderApi() {
        TManagerTestServer server;
        // No changer is set on the form here, so its own request goes out to the address in the
        // session manager, which must be set before confirming.
        TLumoSessionManager::Instance()->SetLastServer(server.OlderAddress());
        server.SetDefaultReply(TScriptedReply::Transport({{"Result", true}}));
        TChangeUserPasswordForm form;
        form.edtPassword()->setText("abcdef!1");
        form.edtConfirmPassword()->setText("abcdef!1");
        form.actConfirm()->trigger();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(server.RequestCount(), 1);
        QCOMPARE(server.LastRequest().Path, server.OlderPath("user/changeuserpassword"));
        QCOMPARE(server.LastRequest().Field("UserId"), QStringLiteral("42"));
        QCOMPARE(server.LastRequest().Field("UserPassword"), QStringLiteral("abcdef!1"));

        server.SetDefaultReply(TScriptedReply::Raw(500));
        TChangeUserPasswordForm failing;
        failing.edtPassword()->setText("abcdef!1");
        failing.edtConfirmPassword()->setText("abcdef!1");
        // Confirm() is called directly and not through the action, since Qt does not support
        // exceptions passing through its signal delivery. After the failed request the form must
        // still not be accepted.
        QVERIFY_THROWS_EXCEPTION(platform::Exception, failing.Confirm());
        QCOMPARE(failing.result(), 0);
    }

    // Each line of the dialog sits in its own named panel; both actions live in acMain.
    void componentsAreNamed() {
        TChangeUserPasswordForm form;
        // Each control is searched for inside its panel, so one with the right name in the wrong
        // panel fails.
        const QList<QPair<const char*, const char*>> lines{{"PanelNewPassword", "edtPassword"},
                                                           {"PanelConfirmpassword", "edtConfirmPassword"},
                                                           {"PanelPasswordHint", "LabelPasswordHint"}};
        for (const auto& [panel, control] : lines) {
            auto* found = form.findChild<QWidget*>(QString::fromLatin1(panel));
            QVERIFY2(found, panel);
            QVERIFY2(found->findChild<QWidget*>(QString::fromLatin1(control)), control);
        }
        auto* actions = form.findChild<QActionGroup*>(QStringLiteral("acMain"));
        QVERIFY(actions);
        QCOMPARE(actions->actions().size(), 2);
        QVERIFY(actions->actions().contains(form.actConfirm()));
    }
};

QTEST_MAIN(TestChangeUserPasswordForm)
#include "tst_ChangeUserPasswordFrm.moc"
