/*
 * Drives the activity application form through its own widgets, actions and dialogs and checks
 * what the user sees and what a scripted form server receives. The bench starts once for the whole
 * class, while tests make their own frame after signing in, because the form fills its topic and
 * mailbox from the signed-in user. Dialog answers are queued in a TModalScript before the call
 * that opens the dialog, and prompts are collected by a TLumoPromptScript. The checks then compare
 * prompts, widget states and the last request body. The server object is shared by all tests, so a
 * test that changes its answers has to put them back.
 */
#include "AccountFormTest.h"

#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/apply/account/ActivityApplyFram.h"
#include "modules/apply/account/LumoAccountProductLines.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/settings/Config.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/HintEdit.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tests/support/BoundaryCapture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace AccountFormTest;
using platform::TDateTime;

namespace {

// Made on use: the day-number epoch is not there yet while statics are initialised.
TDateTime Start() { return TDateTime::FromDate(2027, 1, 1); }

// Builds a product with a single feature. The feature list is what the form later uses to tell
// consumption products from plain ones, and AId also makes the name, so id 7 becomes "F7".
TLumoProductInfo Consumption(int AId, const QString& AValue) {
    TLumoProductInfo product = Product(AId, QStringLiteral("F%1").arg(AId));
    product.FeatureList = {{QStringLiteral("次数"), QStringLiteral("times"), AValue}};
    return product;
}

// The product is captured by value because the step runs later, when the dialog opens, and the
// caller's argument is usually a temporary that is gone by then.
TModalScript::TStep PickFeature(const TLumoProductInfo& AProduct) {
    return Answer<TProductFeatureSelectContext>(
        [AProduct](TProductFeatureSelectContext& c) { c.SetProductInfo(AProduct); });
}

} // namespace

// The private slots are run by Qt Test in the order they are declared. Slots ending in "_data"
// fill the table for the slot of the same name, which then runs once for each row.
class TestActivityApplyFram : public QObject {
    Q_OBJECT
    TAccountFormBench FBench;
    // Taken from the bench in initTestCase() and never deleted here, so it must not be used after
    // cleanupTestCase() has stopped the bench.
    TApplyFormServer* FServer = nullptr;

    // A null context gives a new application; a context with an apply id opens a stored one. The
    // callers hold the result in a unique_ptr, which deletes the frame at the end of the test.
    TActivityApplyFrame* NewFrame(TActivityApplyFrameContext* context = nullptr) {
        return FBench.NewFrame<TActivityApplyFrame>(context);
    }
    // A new form that passes every rule: manager, one product of each kind, activity data.
    TActivityApplyFrame* CompleteFrame() {
        // Must come before NewFrame(), since the form takes topic and mailbox from the session
        // while it is set up.
        SignIn(kApplicant);
        TActivityApplyFrame* frame = NewFrame();
        // The steps stand in the order of the three calls below: manager, products, feature.
        // Changing the order of the calls means changing the steps as well, as each step answers
        // one kind of dialog.
        TModalScript script({PickUser(kManager, QStringLiteral("李四")),
                             PickProducts({Product(1, QStringLiteral("P1"))}),
                             PickFeature(Consumption(7, QStringLiteral("10")))});
        frame->PickDepManager();
        frame->AddProducts();
        frame->AddProductFeature();
        frame->edtActivityName()->setText(QStringLiteral("春季_活动2027"));
        // Thirty days after 1 January gives 2027-01-31, the end date that storedBodyAndReload()
        // looks for in the request.
        frame->SetActivityPeriod(Start(), Start() + 30);
        // Total and per-person count are well inside their ranges of 1 to 50000 and 1 to 5, and
        // 100 is not below 2, so a validation row can spoil one rule without touching another.
        frame->edtLimitCount()->setText(QStringLiteral("100"));
        frame->edtPersonLimitCount()->setText(QStringLiteral("2"));
        frame->edtTestAccount()->setText(QStringLiteral("13800000000,test@example.com"));
        return frame;
    }

private slots:
    void initTestCase() {
        // The "@example.com" label and the bare mailbox names expected by the tests rest on this
        // setting. It has to be there before a frame is created.
        platform::config::SetValue(QString::fromLatin1(platform::config::kCompanyMailDomain),
                                   QStringLiteral("example.com"));
        FBench.Start();
        FServer = FBench.Server();
    }
    void cleanupTestCase() {
        FBench.Stop();
        platform::config::Reload();
    }
    // Forgets the requests recorded so far, so that LastBody() and Count() speak about the current
    // test or data row. User records and scripted answers are not set back here.
    void init() { FServer->ClearRequests(); }

    void newFormSetUp() {
        SignIn(kApplicant);
        std::unique_ptr<TActivityApplyFrame> frame(NewFrame());
        // The topic is the full department path, then name and login, then the fixed text of this
        // kind of form, joined by "@".
        QCOMPARE(frame->edtTopic()->text(), QStringLiteral("总部/研发中心@会话用户（zhangsan）@申请试用授权活动"));
        // The user's address without the company domain, whatever its case.
        QCOMPARE(frame->edtDomainEmail()->text(), QStringLiteral("zhangsan"));
        QVERIFY(!frame->edtDomainEmail()->isEnabled());
        QCOMPARE(frame->labEmailContent()->text(), QStringLiteral("@example.com"));
        QCOMPARE(frame->cbAuthorizeType()->itemText(0), QStringLiteral("国内试用活动"));
        QCOMPARE(frame->cbAuthorizeType()->itemText(1), QStringLiteral("国外试用活动"));
        QCOMPARE(frame->ActivityContext().TrialType, int(pttDate));
        QCOMPARE(frame->ActivityContext().LicenseType, int(ltLocalActivity));
        using namespace LumoAccountProductLines;
        // A trial by dates shows the date columns and hides the number of days.
        // trialByDaysResetsLines() checks the opposite case.
        QVERIFY(frame->dgActivityApply()->isColumnHidden(colLicenseValidDays));
        QVERIFY(!frame->dgActivityApply()->isColumnHidden(colTrialStartDate));
        QVERIFY(frame->btnTimeDates()->isChecked() && !frame->pnlActivityReminds()->isHidden());
        QVERIFY(frame->acLicenseDays()->isEnabled());
        // The licence type follows the position in the box: index 0 is the domestic activity,
        // index 1 the foreign one.
        frame->cbAuthorizeType()->setCurrentIndex(1);
        QCOMPARE(frame->ActivityContext().LicenseType, int(ltGlobalActivity));
    }

    // A chosen applicant's record gives department, topic and the mailbox part of the address; a
    // "%s" inside a name stays as it is.
    void choosingTheApplicant() {
        SignIn(kApplicant);
        std::unique_ptr<TActivityApplyFrame> frame(NewFrame());
        // The name carries a "%s" so that a topic built by using the name as a format string would
        // show up in the checks below. The record also differs from the session user in department
        // and login, so old values cannot pass.
        FServer->SetUser({{"UserId", kManager},
                          {"UserName", "李四%s"},
                          {"DomainName", "lisi"},
                          {"UserDepartmentNames", "销售部"},
                          {"UserAllDepartmentName", "总部/销售"}});
        {
            TModalScript script({PickUser(kManager, QStringLiteral("李四%s"))});
            frame->PickApplicant();
        }
        // An empty record goes back before the checks, because init() would not remove this one
        // and a failing QCOMPARE leaves the function at once.
        FServer->SetUser(json::object());
        const json asked = FServer->LastBody(TApplyFormServer::OlderPath("user/userinfo"));
        // The form looks the chosen person up by id, not by name: the search type says so and the
        // searched text is the id that the dialog returned.
        QCOMPARE(Field(asked, "SearchType"), QString::number(guiID));
        QCOMPARE(Field(asked, "SearchContex"), QString::number(kManager));
        QCOMPARE(frame->btndtApplicant()->text(), QStringLiteral("李四%s"));
        QCOMPARE(frame->edtDepartment()->text(), QStringLiteral("销售部"));
        QCOMPARE(frame->edtTopic()->text(), QStringLiteral("总部/销售@李四%s（lisi）@申请试用授权活动"));
        QCOMPARE(frame->edtDomainEmail()->text(), QStringLiteral("lisi"));
    }

    // Only the company domain at the end of the address is the label's part.
    void mailDomainOnlyAtTheEnd_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("shown");
        QTest::newRow("domain in another case") << "zhangsan@Example.com"
                                                << "zhangsan";
        // Just the last "@EXAMPLE.COM" may go. Removing the domain text wherever it occurs would
        // turn this address into "li.cn".
        QTest::newRow("domain text inside") << "li@example.com.cn@EXAMPLE.COM"
                                            << "li@example.com.cn";
        // "@example.community" begins with the company domain but does not end with it, so the
        // whole address stays in the edit.
        QTest::newRow("longer domain") << "wang@example.community"
                                       << "wang@example.community";
    }
    void mailDomainOnlyAtTheEnd() {
        QFETCH(QString, email);
        SignIn(kApplicant);
        // Goes between SignIn(), which sets up the session user, and NewFrame(), which reads the
        // address.
        TLumoSessionManager::Instance()->SetEmail(email);
        std::unique_ptr<TActivityApplyFrame> frame(NewFrame());
        // The usual address is restored before the check, because QTEST returns from the function
        // when it fails and later tests would otherwise meet this row's address.
        TLumoSessionManager::Instance()->SetEmail(QStringLiteral("zhangsan@Example.com"));
        QTEST(frame->edtDomainEmail()->text(), "shown");
    }

    // A form without a region carries no licence type: it is stored with none, a loaded one selects
    // no region, and it cannot be submitted.
    void noRegionNoLicenceType() {
        std::unique_ptr<TActivityApplyFrame> frame(CompleteFrame());
        // The helper is a child object of the combo box and owns the popup menu whose first entry
        // clears the choice, which leaves index -1.
        auto* helper = frame->cbAuthorizeType()->findChild<TComboBoxHelper*>();
        QVERIFY(helper);
        helper->PopupMenu()->actions().first()->trigger(); // "取消选择内容"
        QCOMPARE(frame->cbAuthorizeType()->currentIndex(), -1);
        // Lives to the end of the test and so collects the message of the store as well as that of
        // the submit; that is why the check below asks for the last one.
        TLumoPromptScript prompts;
        frame->acStore()->trigger();
        const json stored = FServer->LastBody(TApplyFormServer::ApiPath("activity"));
        // The type is sent twice, at the top level and inside "Activity", and both places must say
        // 0 for no region.
        QCOMPARE(Field(stored, "LicenseType"), QStringLiteral("0"));
        QCOMPARE(Field(stored["Activity"], "LicenseType"), QStringLiteral("0"));

        // Marks the stored form as a draft that lies with its applicant, so that it can be opened
        // for editing below.
        FServer->SetState(frame->edtFormNum()->text(), {aptTempStore, QString(), urApplior, 0});
        auto* context = new TActivityApplyFrameContext(frame->ApplyId(), amEdit, 0, aemRemain);
        context->SetFreeOnRelease(true);
        std::unique_ptr<TActivityApplyFrame> edit(NewFrame(context));
        QCOMPARE(edit->cbAuthorizeType()->currentIndex(), -1);
        // The store above has already posted to the same path. Without clearing, the count of 0 at
        // the end could not show that the refused submit sent nothing.
        FServer->ClearRequests();
        edit->acSubmit()->trigger();
        QCOMPARE(prompts.Messages().last(), QStringLiteral("表单[活动区域]不完整"));
        QCOMPARE(FServer->Count(TApplyFormServer::ApiPath("activity")), 0);
    }

    // The first column names the control to change in an otherwise complete form, the second gives
    // its new text, the third the one prompt that the submit must bring. Rows expecting the
    // success message mark the last value that is still allowed.
    void validation_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString ok = QStringLiteral("提交成功");
        const QString badName = QStringLiteral("活动名称应该在5-50个字符内的中文数字英文和下划线，请重新填写");
        QTest::newRow("no mailbox") << "mail"
                                    << ""
                                    << "申请人域邮箱为空，无法申请试用授权活动";
        // Two blanks count as no name at all, so the request to enter a name comes instead of the
        // message about the length.
        QTest::newRow("no name") << "name"
                                 << "  "
                                 << "请输入活动名称";
        // The length is counted in characters, not bytes: four Chinese characters are refused and
        // five are accepted, just as 50 letters pass and 51 do not.
        QTest::newRow("4 characters") << "name"
                                      << "活动四个" << badName;
        QTest::newRow("5 characters") << "name"
                                      << "活动名称五" << ok;
        QTest::newRow("50 characters") << "name" << QString(50, QLatin1Char('a')) << ok;
        QTest::newRow("51 characters") << "name" << QString(51, QLatin1Char('a')) << badName;
        QTest::newRow("blank inside") << "name"
                                      << "活动 名称呀" << badName;
        // CompleteFrame() has already set both dates; emptying the text alone is enough to make
        // the period count as missing.
        QTest::newRow("no period") << "period"
                                   << ""
                                   << "请选择活动时限";
        QTest::newRow("no total") << "total"
                                  << ""
                                  << "请输入总领取次数";
        // Text that is no number is treated like a number out of range, not like an empty field.
        QTest::newRow("total abc") << "total"
                                   << "abc"
                                   << "总领取次数范围为1~50000";
        QTest::newRow("total 50001") << "total"
                                     << "50001"
                                     << "总领取次数范围为1~50000";
        // This text is not empty, yet it gets the message for an empty field, unlike "abc" in the
        // total, which gets the range message.
        QTest::newRow("placeholder per person") << "person"
                                                << "参与活动时限"
                                                << "请输入个人领取次数";
        QTest::newRow("6 per person") << "person"
                                      << "6"
                                      << "个人取次数范围为1~5";
        // Both numbers are inside their own ranges here, so the comparison 3 < 5 is the one rule
        // left to refuse them.
        QTest::newRow("total 3, 5 per person") << "total3"
                                               << "5"
                                               << "总领取次数应大于等于个人取次数";
        // The two upper limits together, which must still be accepted.
        QTest::newRow("total 50000, 5 per person") << "total50000"
                                                   << "5" << ok;
        QTest::newRow("no test account") << "accounts"
                                         << ""
                                         << "请输入测试账户";
        QTest::newRow("blank after comma") << "accounts"
                                           << "13800000000, test@example.com"
                                           << "邮箱或者手机号格式不正确，多个测试账号请用英文逗号隔开";
        // The limit applies to the difference between the dates: 2027-01-01 to 2027-06-30 is 180
        // days and passes, although it covers 181 calendar days. One day more is refused.
        QTest::newRow("180 days") << "days"
                                  << "180" << ok;
        QTest::newRow("181 days") << "days"
                                  << "181"
                                  << "活动时限最长为180天";
        QTest::newRow("end before start") << "days"
                                          << "-1"
                                          << "活动时限错误，请重新选择";
    }
    void validation() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Each row starts from a fresh, valid form, so the prompt can come from nothing but the
        // one change made below.
        std::unique_ptr<TActivityApplyFrame> frame(CompleteFrame());
        if (field == QStringLiteral("mail"))
            frame->edtDomainEmail()->setText(value);
        else if (field == QStringLiteral("name"))
            frame->edtActivityName()->setText(value);
        else if (field == QStringLiteral("period"))
            frame->edtActivityLimit()->setText(value);
        else if (field == QStringLiteral("total"))
            frame->edtLimitCount()->setText(value);
        else if (field == QStringLiteral("person"))
            frame->edtPersonLimitCount()->setText(value);
        else if (field.startsWith(QStringLiteral("total"))) {
            // The plain name "total" was caught by an earlier branch and must stay ahead of this
            // prefix test. What arrives here is "total3" or "total50000", and mid(5) leaves the
            // digits as the total.
            frame->edtLimitCount()->setText(field.mid(5));
            frame->edtPersonLimitCount()->setText(value);
        } else if (field == QStringLiteral("accounts"))
            frame->edtTestAccount()->setText(value);
        else if (field == QStringLiteral("days"))
            frame->SetActivityPeriod(Start(), Start() + value.toInt());
        TLumoPromptScript prompts;
        frame->acSubmit()->trigger();
        // Comparing the whole list also shows that the submit stops at the first broken rule and
        // brings exactly one prompt.
        QCOMPARE(prompts.Messages(), QStringList{message});
        // A rejected period must be chosen again.
        if (message.startsWith(QStringLiteral("活动时限")))
            QVERIFY(frame->edtActivityLimit()->text().isEmpty());
    }

    // The period as a person gives it: one click opens the calendar, or typed, also right after
    // that click while the calendar is up; a text that is no period is refused.
    void periodChosenOrTyped_data() {
        // "how" says how the edit gets the focus and "typed" what is entered afterwards. An empty
        // "start" marks a row whose period must be refused.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // Confirming the calendar without choosing a day gives today for both ends, each stored
        // with the time 00:00:00.
        const QDate today = QDate::currentDate();
        const QString chosen = today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        QTest::newRow("one click, confirmed") << "click" << QString() << chosen << chosen;
        QTest::newRow("typed after the click") << "click"
                                               << "2027-02-01 to 2027-03-01"
                                               << "2027-02-01 00:00:00"
                                               << "2027-03-01 00:00:00";
        QTest::newRow("typed into the focused edit") << "tab"
                                                     << "2027-02-01 to 2027-02-10"
                                                     << "2027-02-01 00:00:00"
                                                     << "2027-02-10 00:00:00";
        QTest::newRow("typed text that is no period") << "tab"
                                                      << "Feb 2027" << QString() << QString();
    }
    void periodChosenOrTyped() {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, start);
        QFETCH(QString, end);
        std::unique_ptr<TActivityApplyFrame> frame(CompleteFrame());
        THintEdit* period = frame->edtActivityLimit();
        // The complete form already has a period. Dates and text are both removed, so that what is
        // stored later can only come from the click or the keys.
        frame->SetActivityPeriod(TDateTime(), TDateTime());
        period->clear();
        frame->resize(1100, 800);
        frame->show();
        frame->window()->show();
        frame->window()->activateWindow();
        // Keyboard focus exists in an active window only; without this wait focusWidget() below
        // could return null.
        QVERIFY(QTest::qWaitForWindowActive(frame->window()));
        if (how == QStringLiteral("click")) {
            QTest::mouseClick(period, Qt::LeftButton, {}, period->rect().center());
            QVERIFY(DateRangeFrame()->isVisible());
            QCOMPARE(DateRangeFrame()->CurrentControl(), period);
            // Nothing to type in this row, so the calendar's button with tag 1 confirms the period
            // as it stands.
            if (typed.isEmpty())
                QTest::mouseClick(DateRangeFrame()->ButtonByTag(1), Qt::LeftButton);
        } else {
            period->setFocus(Qt::TabFocusReason);
        }
        // Key by key where the keyboard is, as a person types.
        for (const QChar c : typed) {
            // Asked again for every character, because the focus may move between calendar and
            // edit while typing. Sending all keys to the widget found first could lose the rest of
            // the text.
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClicks(focus, QString(c));
        }
        // By now the calendar is gone in every row, whether it was confirmed, typed over or never
        // opened.
        QVERIFY(!DateRangeFrame()->isVisible());
        TLumoPromptScript prompts;
        // A text that is no period is not corrected or removed while typing; it stays in the edit
        // and is refused on submit, as if no period had been chosen.
        if (start.isEmpty()) {
            QCOMPARE(period->text(), typed);
            frame->acSubmit()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("请选择活动时限")});
            return;
        }
        if (!typed.isEmpty())
            QCOMPARE(period->text(), typed);
        // Storing shows what the form made of the input: the body carries full date and time,
        // while the edit shows the short form with "to".
        frame->acStore()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("暂存成功")});
        const json activity = FServer->LastBody(TApplyFormServer::ApiPath("activity"))["Activity"];
        QCOMPARE(Field(activity, "StartDate"), start);
        QCOMPARE(Field(activity, "EndDate"), end);
    }

    void storedBodyAndReload() {
        std::unique_ptr<TActivityApplyFrame> frame(CompleteFrame());
        frame->cbAuthorizeType()->setCurrentIndex(1);
        // The blanks around the code must be gone in the stored body, which holds "CODE1".
        frame->edtActivityCode()->setText(QStringLiteral(" CODE1 "));
        frame->mmoApplyRemark()->setPlainText(QStringLiteral("推广"));
        TLumoPromptScript prompts;
        frame->acStore()->trigger();
        QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("暂存成功")});
        const json stored = FServer->LastBody(TApplyFormServer::ApiPath("activity"));
        QCOMPARE(Field(stored, "WorkFlowType"), QString::number(wfActivityApply));
        QCOMPARE(Field(stored, "LicenseType"), QString::number(ltGlobalActivity));
        QCOMPARE(Field(stored, "Reason"), QStringLiteral("推广"));
        const json activity = stored["Activity"];
        // The edit shows "zhangsan" alone; the domain is joined on again for the request.
        QCOMPARE(Field(activity, "ApplyEmail"), QStringLiteral("zhangsan@example.com"));
        QCOMPARE(Field(activity, "Name"), QStringLiteral("春季_活动2027"));
        QCOMPARE(Field(activity, "ApplyCode"), QStringLiteral("CODE1"));
        QCOMPARE(Field(activity, "StartDate"), QStringLiteral("2027-01-01 00:00:00"));
        QCOMPARE(Field(activity, "EndDate"), QStringLiteral("2027-01-31 00:00:00"));
        QCOMPARE(Field(activity, "LicenseType"), QString::number(ltGlobalActivity));
        QCOMPARE(Field(activity, "TrialType"), QString::number(pttDate));
        // Both kinds of product travel in one list, the plain ones first, so the consumption
        // product with its feature is entry 1.
        QCOMPARE(stored["ProductList"].size(), std::size_t(2));
        QCOMPARE(stored["ProductList"][1]["FeatureList"].size(), std::size_t(1));

        // Reloaded, lines with features are consumption products again.
        FServer->SetState(frame->edtFormNum()->text(), {asInApproval, QString(), urDepartmentManager, 1});
        // Opens the same application by its id, this time for viewing while it is in approval, so
        // the values checked below come from the server and not from the first frame.
        auto* context = new TActivityApplyFrameContext(frame->ApplyId(), amView, 0, aemRemain);
        context->SetFreeOnRelease(true);
        std::unique_ptr<TActivityApplyFrame> view(NewFrame(context));
        QCOMPARE(view->ProductInfos().size(), 1);
        QCOMPARE(view->ConsumeProductInfos().size(), 1);
        QCOMPARE(view->edtDomainEmail()->text(), QStringLiteral("zhangsan"));
        QCOMPARE(view->edtActivityLimit()->text(), QStringLiteral("2027-01-01 to 2027-01-31"));
        QCOMPARE(view->cbAuthorizeType()->currentIndex(), 1);
        QVERIFY(!view->edtActivityName()->isEnabled() && view->labEmailContent()->isHidden());
        QVERIFY(view->pnlActivityReminds()->isHidden() && !view->acLicenseDays()->isEnabled());
        QVERIFY(view->acRevoke()->isVisible()); // the creator, within the server's limit
        // Row 0 is the plain product and row 1 the consumption product, the same order as in the
        // stored list.
        QCOMPARE(view->mtActivityApply()->AsString(1, QStringLiteral("product_feature_value")), QStringLiteral("10"));
    }

    void consumptionProductReplacedById() {
        SignIn(kApplicant);
        std::unique_ptr<TActivityApplyFrame> frame(NewFrame());
        // Id 7 comes twice with different values. The second answer must replace the first in its
        // place, so the list is 7 with "20", then 8, and the grid has two rows as well.
        TModalScript script({PickFeature(Consumption(7, QStringLiteral("10"))),
                             PickFeature(Consumption(7, QStringLiteral("20"))),
                             PickFeature(Consumption(8, QStringLiteral("5")))});
        for (int i = 0; i < 3; ++i)
            frame->AddProductFeature();
        QCOMPARE(frame->ConsumeProductInfos().size(), 2);
        QCOMPARE(frame->ConsumeProductInfos().first().FeatureList.first().FeatureValue, QStringLiteral("20"));
        QCOMPARE(frame->mtActivityApply()->RecordCount(), 2);
    }

    void trialByDaysResetsLines() {
        SignIn(kApplicant);
        std::unique_ptr<TActivityApplyFrame> frame(NewFrame());
        // The starting values all differ from the expected ones, so the checks fail if the dialog
        // never opens and the callback does not run.
        TLumoProductTrialType asked = pttDate;
        int low = 0;
        int high = 0;
        bool withFloat = true;
        {
            TModalScript script({PickProducts({Product(1, QStringLiteral("P1"))}, [&](const TProductSelectContext& c) {
                asked = c.CommonTrialType();
                low = c.CommonUserCountLow();
                high = c.CommonUserCountHigh();
                withFloat = c.WithFloatCount();
            })});
            // The kind of trial is chosen first, because the product dialog is opened with the
            // form's current one.
            frame->btnTimeDays()->click();
            frame->AddProducts();
        }
        QCOMPARE(asked, pttDay);
        // Low and high are both 1, which leaves no choice of the user count.
        QCOMPARE(low, 1);
        QCOMPARE(high, 1);
        QVERIFY(!withFloat);
        frame->btnTimeDates()->click();
        QCOMPARE(frame->ActivityContext().TrialType, int(pttDate));
        // Switching to dates leaves the line with 30 days, and switching back must show the same
        // 30 in the grid.
        QCOMPARE(frame->ProductInfos().first().TrialDay, 30);
        frame->btnTimeDays()->click();
        QCOMPARE(frame->ActivityContext().TrialType, int(pttDay));
        using namespace LumoAccountProductLines;
        QVERIFY(!frame->dgActivityApply()->isColumnHidden(colLicenseValidDays));
        QVERIFY(frame->dgActivityApply()->isColumnHidden(colTrialEndDate));
        QCOMPARE(frame->mtActivityApply()->AsInteger(0, QStringLiteral("license_valid_days")), 30);
    }

    // The consumption-product list failing while its picker opens: the failure reaches the
    // application-wide handler, no picker is shown and the form keeps its products.
    void failingFeatureListOpensNoPicker() {
        SignIn(kApplicant);
        std::unique_ptr<TActivityApplyFrame> frame(NewFrame());
        const QByteArray featureList = "/api/v1/data/product/feature";
        // The body carries the error code and the message that the application-wide handler is
        // expected to receive.
        FServer->Answer(featureList, TScriptedReply::Raw(299, R"({"code":"1001","message":"产品列表查询失败"})"));
        int shown = 0;
        // Counts a dialog that opens and cancels it at once, so that a picker shown against
        // expectation fails the count below instead of holding up the test.
        const auto previous = TModalFrame::SetShownHook([&shown](TModalFrame* overlay) {
            ++shown;
            GetFormService()->LeaveModalFrame(overlay->Frame(), mrCancel);
        });
        TLumoPromptScript prompts;
        TBoundaryCapture boundary;
        // The real button is clicked instead of calling AddProductFeature(), so the failure passes
        // through Qt's event delivery on its way to the handler, as it does for a user.
        auto* button = frame->findChild<QToolButton*>(QStringLiteral("btnAddProductFeature"));
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // The former hook is set again before the checks that follow, since a failing check would
        // skip it.
        TModalFrame::SetShownHook(previous);
        // Later tests get the list again.
        FServer->AnswerTransport(featureList, json::object());
        QCOMPARE(FServer->Requests().last().Path, featureList);
        QCOMPARE(TBoundaryCapture::Messages(), QStringList{QStringLiteral("产品列表查询失败")});
        QCOMPARE(shown, 0);
        // The form adds no prompt of its own; the failure is reported once, through the handler.
        QCOMPARE(prompts.Count(), 0);
        QVERIFY(frame->ConsumeProductInfos().isEmpty());
    }

    void testAccountList_data() {
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<bool>("valid");
        QTest::newRow("mobile and mail") << "13800000000,a@b.com" << true;
        QTest::newRow("blank after comma") << "13800000000, a@b.com" << false;
        // The comma leaves an empty last entry, and one bad entry makes the whole list invalid.
        // Entries are not trimmed either, which is why the row with the blank fails.
        QTest::newRow("trailing comma") << "13800000000," << false;
        QTest::newRow("short number") << "1380000000" << false;
    }
    // Calls the rule directly and needs no form; validation() shows the message that the form
    // makes of a refused list.
    void testAccountList() {
        QFETCH(QString, accounts);
        QFETCH(bool, valid);
        QCOMPARE(TActivityApplyFrame::IsValidTestAccounts(accounts), valid);
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestActivityApplyFram)
#include "tst_ActivityApplyFram.moc"
