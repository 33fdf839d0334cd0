/*
 * Tests the customer picker and the two windows that add a customer, against a loopback server in
 * the same process that answers from Handle and records what it was sent. Pick stores a test's
 * callback and opens the picker; the shown hooks set in initTestCase run that callback, and those
 * for the add windows, while the modal call is still waiting. A callback therefore has to leave
 * its picker closed, by confirming, adding or cancelling, or the test never gets past Pick. What
 * came back and which requests went out are checked after that.
 */
#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "modules/pickers/customer/AddCustomerFrm.h"
#include "modules/pickers/customer/CustomerAddFram.h"
#include "modules/pickers/customer/CustomerSelectFram.h"
#include "modules/pickers/customer/LumoCustomerPickerUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tests/support/BoundaryCapture.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QtTest>

#include <atomic>
#include <functional>

using nlohmann::ordered_json;

namespace {

// Handle compares whole paths, so the doubled leading slash counts: a search sent with a single
// one would fall through to the 404.
const QByteArray kSearchPath = "//api/v1/data/customer/customerinfo";
const QByteArray kCreatePath = "/api/v1/data/customer/create";
const QByteArray kAdminPath = "/api/v1/data/customer/member/create";
const QByteArray kBindPath = "/api/v1/data/customer/enterprise/bind";
constexpr int kUserId = 42;

// 甲 has an administrator member, 乙 an enterprise, 丙 neither; every one has a customer id.
ordered_json Customers() {
    // The order is part of the contract: tests address these customers by row, 0 for C1 to 2 for
    // C3, and confirmNeedsLicenceKey works out the expected id as row + 1. Giving a customer
    // another member or enterprise changes which rows are refused there.
    return ordered_json::array(
        {{{"CustomerID", "C1"},
          {"CustomerName", "甲公司"},
          {"ChannelCustomerID", "CH1"},
          {"CustomerRegionId", 1001},
          {"Member",
           {{"MemberID", "M1"}, {"MemberName", "管理员甲"}, {"MemberEmail", "a@x.cn"}, {"MemberPhoneNo", "1"}}}},
         {{"CustomerID", "C2"},
          {"CustomerName", "乙公司"},
          {"CustomerRegionId", 2},
          {"Enterprise",
           {{"EnterpriseGlobalId", "E2"},
            {"EnterpriseName", "乙企业"},
            {"EnterpriseEmail", "e@y.cn"},
            {"EnterprisePhoneNo", "2"}}}},
         {{"CustomerID", "C3"}, {"CustomerName", "丙公司"}, {"CustomerRegionId", 7}}});
}

// Clicks the middle of a cell given by model row and column. A failed QVERIFY returns from this
// helper only, so the caller runs on without the click; the shown hook then closes the frame
// because the test is marked as failed.
void ClickCell(TLumoDBGrid* grid, int row, int column, bool twice = false) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    if (!twice)
        return;
    // The second press of a double-click arrives as a double-click event.
    const QPoint at = cell.center();
    // With the click above, this makes the full sequence of press, release, double-click, release.
    // The buttons argument is the state after the event: left still held here, none at the
    // release.
    QMouseEvent press(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &release);
}

// Chinese text arrives from the input method as one committed string.
void TypeText(QLineEdit* edit, const QString& text) {
    // A commit goes in at the cursor and leaves other text standing unless it is selected, whereas
    // setText replaces everything. An edit that may already hold a proposal has to be cleared
    // first.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

// Sends the focus event straight to the edit, so the result does not hang on the window system
// activating the test window. The picker tells an edit entered last from a row clicked last, and
// acAdd acts on that difference, so the tests call this before adding a customer by its typed
// name.
void EnterEdit(QLineEdit* edit) {
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &focus);
}

// The result the overlay around the frame has been left with so far.
int OverlayResult(QWidget* frame) {
    // Starts at the frame itself and climbs to the nearest overlay. While that overlay is open and
    // nobody has decided, the result is mrNone, which is how the tests check that a window stayed
    // open.
    for (QWidget* w = frame; w; w = w->parentWidget())
        if (auto* overlay = qobject_cast<TModalFrame*>(w))
            return overlay->ModalResult();
    // The frame sits in no overlay at all.
    return -1;
}

// Keeps the order of arrival, so comparing the whole list also checks the sequence of the calls
// and that no further one was made.
QStringList Paths(const QList<TRecordedRequest>& requests) {
    QStringList paths;
    for (const TRecordedRequest& r : requests)
        paths << QString::fromLatin1(r.Path);
    return paths;
}

} // namespace

// One server, host widget and form service serve all tests; just the callbacks, flags and counter
// change between them. Members are destroyed in reverse order, so the service goes before the host
// it was given and the server goes last, as in cleanupTestCase.
class TestCustomerSelectFram : public QObject {
    Q_OBJECT
    std::unique_ptr<TLoopbackHttpServer> FServer;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;
    // Atomic, so that Handle may read the flags on whatever thread the server calls it while a
    // test sets them.
    std::atomic<bool> FCloudAccount{false};
    std::atomic<bool> FCreateWithoutId{false}; // the create answers a customer without an id
    // What the test does in each window as it opens; the add windows are left alone when unset.
    std::function<void(TCustomerSelectFrame*)> FOnPicker;
    std::function<void(TCustomerAddFrame*)> FOnAddFrame;
    std::function<void(TAddCustomerForm*)> FOnAddForm;
    // Counts the cloud frame and the card form alike, with or without a callback, so zero means
    // that neither of them opened.
    int FAddWindowsShown = 0;

    TScriptedReply Handle(const TRecordedRequest& request) {
        const ordered_json body = request.Json();
        if (request.Path == kSearchPath) {
            // The reply is not filtered by name: 无 finds nothing and any other text gets all three
            // customers. A search for 丙 still fills three rows, and 丙公司 has to be picked as row 2.
            const bool none = body.value("CustomerName", std::string()) == "无";
            return TScriptedReply::Transport(
                {{"Result", true}, {"CustomerList", none ? ordered_json::array() : Customers()}});
        }
        // The name is echoed as it was sent, so a test can see in the returned customer what the
        // window made of the typed text.
        if (request.Path == kCreatePath)
            return TScriptedReply::Transport({{"Customer",
                                               {{"CustomerID", FCreateWithoutId ? "" : "NEW1"},
                                                {"CustomerName", body.value("CustomerName", std::string())},
                                                {"CustomerType", body.value("CustomerType", std::string())}}}});
        // IsCloudAccount decides whether the add frame shows its activation notice; the e-mail is
        // echoed from the request.
        if (request.Path == kAdminPath)
            return TScriptedReply::Transport({{"Member",
                                               {{"MemberID", "NM1"},
                                                {"MemberEmail", body.value("MemberEmail", std::string())},
                                                {"IsCloudAccount", FCloudAccount.load()}}}});
        if (request.Path == kBindPath)
            return TScriptedReply::Transport(
                {{"Enterprise", {{"EnterpriseGlobalId", "NE1"}, {"EnterpriseName", "新企业"}}}});
        // A call to any other path fails instead of passing for an empty success.
        return TScriptedReply::Raw(404);
    }

    bool Pick(TLumoLicenseType type, TVeskSelectActionType mode, TLumoCustomerInfo& customer,
              const std::function<void(TCustomerSelectFrame*)>& answer) {
        // Has to be stored before ExecuteEx, since the shown hook calls it while ExecuteEx is
        // still running. The callbacks capture the test's locals by reference, which is sound
        // because those outlive this call; init drops the stored copy before the next test.
        FOnPicker = answer;
        return TCustomerSelectFrame::ExecuteEx(type, customer, mode);
    }
    void Search(TCustomerSelectFrame* frame, const QString& text) {
        // Replaces the text without entering the edit. The search has finished when trigger
        // returns, so rows, messages and the recorded request can be checked on the next line.
        frame->edtCustomerName()->setText(text);
        frame->acSearch()->trigger();
    }

private slots:
    void initTestCase() {
        // The order counts: the server must exist before its port can be handed to the endpoints,
        // and the host before the form service that is given it.
        FServer = std::make_unique<TLoopbackHttpServer>();
        FServer->SetHandler([this](const TRecordedRequest& request) { return Handle(request); });
        // Comes back in the requests as CreatorID, where the tests compare it.
        TLumoSessionManager::Instance()->SetUserId(kUserId);
        LumoServerEndpoints::SetTestPorts(FServer->Port(), 0);
        FHost = std::make_unique<QWidget>();
        FHost->resize(1000, 700);
        FHost->show();
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        // Called for each modal frame as it is shown. Adding from the picker calls it again for
        // the add frame while the picker's own callback is still on the stack, so the two
        // callbacks are kept apart by frame type.
        TModalFrame::SetShownHook([this](TModalFrame* overlay) {
            TBaseFrame* frame = overlay->Frame();
            if (auto* picker = qobject_cast<TCustomerSelectFrame*>(frame); picker && FOnPicker)
                FOnPicker(picker);
            else if (auto* add = qobject_cast<TCustomerAddFrame*>(frame)) {
                ++FAddWindowsShown;
                if (FOnAddFrame)
                    FOnAddFrame(add);
            }
            if (QTest::currentTestFailed())
                GetFormService()->LeaveModalFrame(frame, mrCancel); // a failed check must not hang the loop
        });
        TAddCustomerForm::SetShownHook([this](TAddCustomerForm* form) {
            ++FAddWindowsShown;
            if (FOnAddForm)
                FOnAddForm(form);
            // A form its callback has not closed is cancelled here. With no callback set, the form
            // thus acts as one the user dismissed at once, which cancelledFormKeepsPickerOpen
            // relies on.
            if (form->isVisible())
                form->reject();
        });
    }
    void cleanupTestCase() {
        // Both hooks capture this object, so they are removed before anything they use is torn
        // down. The service follows ahead of its host, and the server stops after the endpoints
        // have let go of its port.
        TModalFrame::SetShownHook({});
        TAddCustomerForm::SetShownHook({});
        LumoServerEndpoints::SetTestPorts(0, 0);
        FService.reset();
        FHost.reset();
        FServer.reset();
    }
    void init() {
        // Qt Test calls init before each data row too, so request counts, paths and the window
        // counter belong to a single row.
        FServer->ClearRequests();
        FOnPicker = {};
        FOnAddFrame = {};
        FOnAddForm = {};
        FAddWindowsShown = 0;
        FCloudAccount = false;
        FCreateWithoutId = false;
    }

    // A create answered without a customer id stops there: no administrator or enterprise for an
    // empty id, and no customer reaches the caller.
    void createWithoutIdStopsThere_data() {
        QTest::addColumn<int>("type");
        // Each row would go on differently after a good create: the card form is finished, the
        // second type asks for an administrator, the third binds an enterprise. With an empty id
        // neither of those further calls may go out.
        QTest::newRow("card licence form") << int(ltLocal);
        QTest::newRow("cloud administrator") << int(ltGlobalCustomer);
        QTest::newRow("enterprise") << int(ltLocalCustomer);
    }
    void createWithoutIdStopsThere() {
        QFETCH(int, type);
        FCreateWithoutId = true;
        QStringList messages;
        bool stayedOpen = false;
        FOnAddForm = [&](TAddCustomerForm* form) {
            // The script covers the click alone, and its messages are copied out because it is
            // gone by the time the test compares them.
            TLumoPromptScript prompts;
            QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("btnConfirm")), Qt::LeftButton);
            messages = prompts.Messages();
            stayedOpen = form->isVisible();
        };
        FOnAddFrame = [&](TCustomerAddFrame* frame) {
            // The input has to pass the frame's own check for the type, a mobile number for
            // ltLocalCustomer and an e-mail address otherwise. If it did not, the frame would
            // refuse before the create was sent and the message would be a different one.
            QTest::keyClicks(frame->edtInputEdit(),
                             type == ltLocalCustomer ? QStringLiteral("13800138000") : QStringLiteral("a@b.cn"));
            TLumoPromptScript prompts;
            QTest::mouseClick(frame->findChild<QAbstractButton*>(QStringLiteral("btnConfirm")), Qt::LeftButton);
            messages = prompts.Messages();
            stayedOpen = OverlayResult(frame) == mrNone;
            // The frame is still open after the failed create, so it must be cancelled before
            // acAdd in the picker can return.
            frame->acCancel()->trigger();
        };
        TLumoCustomerInfo customer;
        const bool chosen = Pick(TLumoLicenseType(type), satCustomer, customer, [&](TCustomerSelectFrame* frame) {
            TypeText(frame->edtCustomerName(), QStringLiteral("新客户"));
            EnterEdit(frame->edtCustomerName());
            frame->acAdd()->trigger();
            // The failed create must not close the picker behind the add window either; only the
            // cancel below does.
            QCOMPARE(OverlayResult(frame), mrNone);
            frame->acCancel()->trigger();
        });
        QVERIFY(!chosen);
        QVERIFY(customer.CustomerName.isEmpty());
        QCOMPARE(messages, QStringList{LumoCustomerPickerUtils::CreateCustomerFailed});
        QVERIFY(stayedOpen);
        // A single entry shows that the create was tried once and that no administrator or
        // enterprise call followed it.
        QCOMPARE(Paths(FServer->Requests()), QStringList{QString::fromLatin1(kCreatePath)});
    }

    // Both ways of making a new customer send the name without surrounding blanks and refuse a
    // name of blanks before anything is created: the card licences' form and the cloud licences'
    // frame (which then creates the administrator).
    void newCustomerNameIsTrimmed_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent"); // the paths asked for; none: refused
        QTest::addColumn<QString>("refusal");
        // The administrator comes second because its request needs the id that the create returns.
        const QStringList cloud = {QString::fromLatin1(kCreatePath), QString::fromLatin1(kAdminPath)};
        QTest::newRow("card form, blanks around")
            << int(ltLocal) << "  新客户 " << QStringList{QString::fromLatin1(kCreatePath)} << QString();
        QTest::newRow("card form, only blanks")
            << int(ltLocal) << "   " << QStringList{} << QStringLiteral("客户名称不能为空！");
        QTest::newRow("cloud frame, blanks around") << int(ltGlobalCustomer) << "  新客户 " << cloud << QString();
        QTest::newRow("cloud frame, only blanks")
            << int(ltGlobalCustomer) << "   " << QStringList{} << QStringLiteral("客户名称或管理员账号不能为空！");
    }
    void newCustomerNameIsTrimmed() {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        QFETCH(QString, refusal);
        QStringList messages;
        FOnAddForm = [&](TAddCustomerForm* form) {
            // TypeText adds to what is there, so a name already proposed would otherwise end up in
            // the typed text.
            form->edtCustomerName()->clear();
            TypeText(form->edtCustomerName(), typed);
            TLumoPromptScript prompts;
            QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("btnConfirm")), Qt::LeftButton);
            messages = prompts.Messages();
        };
        FOnAddFrame = [&](TCustomerAddFrame* frame) {
            QTest::mouseClick(frame->edtCustomerName(), Qt::LeftButton);
            TypeText(frame->edtCustomerName(), typed);
            QTest::mouseClick(frame->edtInputEdit(), Qt::LeftButton);
            QTest::keyClicks(frame->edtInputEdit(), QStringLiteral("a@b.cn"));
            TLumoPromptScript prompts;
            QTest::mouseClick(frame->findChild<QAbstractButton*>(QStringLiteral("btnConfirm")), Qt::LeftButton);
            messages = prompts.Messages();
            // On success the frame has closed itself; after a refusal it is still open and has to
            // be cancelled. The card form needs no such line, as its shown hook rejects a form
            // left open.
            if (OverlayResult(frame) == mrNone)
                frame->acCancel()->trigger();
        };
        TLumoCustomerInfo customer;
        // Opened directly and not from the picker, so no search request comes before the paths
        // being compared.
        const bool created = type == ltLocal ? TAddCustomerForm::Execute(ltLocal, customer)
                                             : TCustomerAddFrame::Execute(TLumoLicenseType(type), customer);
        // The expected paths double as the expected outcome. For a name of three blanks the list
        // is empty, so Execute must return false and the refusal must be the one message.
        QCOMPARE(created, !sent.isEmpty());
        const QList<TRecordedRequest> requests = FServer->Requests();
        QCOMPARE(Paths(requests), sent);
        if (sent.isEmpty()) {
            QCOMPARE(messages, QStringList{refusal});
            return;
        }
        // "  新客户 " must lose its blanks before it is sent, not just in the record handed back.
        QCOMPARE(requests.first().Field("CustomerName"), QStringLiteral("新客户"));
        QCOMPARE(customer.CustomerName, QStringLiteral("新客户"));
        QCOMPARE(customer.CustomerID, QStringLiteral("NEW1"));
    }

    void emptySearchAsksFirst_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("message");
        QTest::newRow("customer") << int(satCustomer) << "请输入客户名称"
                                  << "请先输入客户名称，然后点击‘搜索’进行查询！";
        QTest::newRow("administrator") << int(satAdmin) << "请输入客户管理员账户"
                                       << "请输入客户管理员账户，然后点击‘搜索’进行查询！";
    }
    void emptySearchAsksFirst() {
        QFETCH(int, mode);
        QFETCH(QString, hint);
        QFETCH(QString, message);
        TLumoCustomerInfo customer;
        // A name set beforehand shows that cancelling leaves the caller's record as it was.
        customer.CustomerName = QStringLiteral("原来的");
        const bool chosen = Pick(ltLocal, TVeskSelectActionType(mode), customer, [&](TCustomerSelectFrame* frame) {
            QCOMPARE(frame->edtCustomerName()->placeholderText(), hint);
            TLumoPromptScript prompts;
            Search(frame, QString());
            QCOMPARE(prompts.Messages(), QStringList{message});
            QCOMPARE(prompts.Prompts().first().Kind, pkMessageBox);
            frame->acConfirm()->trigger();
            // The search hint is still first in the list, so the new message is the last one.
            // Without a search there are no rows and nothing to confirm.
            QCOMPARE(prompts.Messages().last(), QStringLiteral("请先选择一个客户！"));
            frame->acCancel()->trigger();
        });
        QVERIFY(!chosen);
        QCOMPARE(customer.CustomerName, QStringLiteral("原来的"));
        // Both refusals are decided in the picker, without asking the server.
        QCOMPARE(FServer->RequestCount(), 0);
    }

    void searchFillsRows_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("admin"); // 甲's name, e-mail, phone, id; then 乙's id
        // The licence type decides where the admin columns come from. For ltGlobalPersonal it is
        // the member: 甲 gives M1, and 乙, who has only an enterprise, gives an empty id. For
        // ltLocalCustomer it is the enterprise: 甲's four cells stay empty and 乙 gives E2.
        QTest::newRow("member, customer mode")
            << int(ltGlobalPersonal) << int(satCustomer) << QStringList{"管理员甲", "a@x.cn", "1", "M1", ""};
        QTest::newRow("enterprise, administrator mode")
            << int(ltLocalCustomer) << int(satAdmin) << QStringList{"", "", "", "", "E2"};
    }
    void searchFillsRows() {
        QFETCH(int, type);
        QFETCH(int, mode);
        QFETCH(QStringList, admin);
        TLumoCustomerInfo customer;
        Pick(TLumoLicenseType(type), TVeskSelectActionType(mode), customer, [&](TCustomerSelectFrame* frame) {
            // The apostrophe must arrive as typed, neither doubled nor dropped.
            Search(frame, QStringLiteral("公司'"));
            const TRecordedRequest sent = FServer->LastRequest();
            QCOMPARE(sent.Field("CustomerName"), QStringLiteral("公司'"));
            QCOMPARE(sent.Field("LicenseType"), QString::number(type));
            QCOMPARE(sent.Field("SearchAdmin"), mode == satAdmin ? QStringLiteral("true") : QStringLiteral("false"));
            const platform::TMemTableEh* t = frame->mtCustomer();
            QCOMPARE(t->RecordCount(), 3);
            // Reads the table behind the grid by field name, so these checks do not depend on how
            // the grid shows a value.
            auto cell = [t](int row, const char* field) { return t->AsString(row, t->FieldByName(field)); };
            QCOMPARE(cell(0, "customer_id"), QStringLiteral("C1"));
            QCOMPARE(cell(0, "channel_customer_id"), QStringLiteral("CH1"));
            QCOMPARE((QStringList{cell(0, "admin_name"), cell(0, "admin_email"), cell(0, "admin_phone"),
                                  cell(0, "admin_global_id"), cell(1, "admin_global_id")}),
                     admin);
            // The region is checked through the grid's model because the number is shown there as
            // text: 1001 as 国内, 2 as 国外, and 7, which has no text, as an empty cell. The field's
            // index serves as the model column too.
            const int region = t->FieldByName(QStringLiteral("customer_region_id"));
            const QAbstractItemModel* shown = frame->dgCustomer()->model();
            QCOMPARE(shown->index(0, region).data().toString(), QStringLiteral("国内"));
            QCOMPARE(shown->index(1, region).data().toString(), QStringLiteral("国外"));
            QCOMPARE(shown->index(2, region).data().toString(), QString());

            TLumoPromptScript prompts;
            // The three rows of the first search must go, so a search without a result cannot
            // leave an old customer to be confirmed.
            Search(frame, QStringLiteral("无"));
            QCOMPARE(prompts.Messages(), QStringList{QStringLiteral("搜索客户不存在，请点击‘新增’进行创建！")});
            QCOMPARE(frame->mtCustomer()->RecordCount(), 0);
            frame->acCancel()->trigger();
        });
    }

    void confirmNeedsLicenceKey_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("refusedRow"); // -1: every customer has the key
        QTest::addColumn<int>("chosenRow");
        // The key differs by type, and so do the rows that have it. The customer id is there for
        // all three; a member exists only in row 0, so row 1 is refused; an enterprise exists only
        // in row 1, so row 0 is refused.
        QTest::newRow("card licence: customer id") << int(ltNet) << -1 << 2;
        QTest::newRow("cloud: administrator member") << int(ltLocalPersonal) << 1 << 0;
        QTest::newRow("type 5: enterprise") << int(ltLocalCustomer) << 0 << 1;
    }
    void confirmNeedsLicenceKey() {
        QFETCH(int, type);
        QFETCH(int, refusedRow);
        QFETCH(int, chosenRow);
        TLumoCustomerInfo customer;
        const bool chosen = Pick(TLumoLicenseType(type), satCustomer, customer, [&](TCustomerSelectFrame* frame) {
            Search(frame, QStringLiteral("公司"));
            TLumoPromptScript prompts;
            // The refusal and the good choice happen in one picker, which also shows that a
            // refused confirm leaves it usable.
            if (refusedRow >= 0) {
                frame->dgCustomer()->setCurrentIndex(frame->dgCustomer()->model()->index(refusedRow, 1));
                frame->acConfirm()->trigger();
                QCOMPARE(prompts.Messages(),
                         QStringList{QStringLiteral("所选客户下没有此类授权类型的管理员，请点击‘新增’进行创建！")});
                QCOMPARE(OverlayResult(frame), mrNone);
            }
            // Closes the picker by itself, so no cancel follows.
            ClickCell(frame->dgCustomer(), chosenRow, 1, true); // a double-click on a data cell confirms
        });
        QVERIFY(chosen);
        QCOMPARE(customer.CustomerID, QStringLiteral("C%1").arg(chosenRow + 1));
        // Only C1 has a member. A customer chosen by its enterprise or by its id alone comes back
        // with an empty member id.
        QCOMPARE(customer.Member.MemberID, chosenRow == 0 ? QStringLiteral("M1") : QString());
    }

    void newOnCustomerWithKeyOpensNothing_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        // Both rows click C1, which has an id and a member, so neither type has anything left to
        // create; they differ in the reason given.
        QTest::newRow("card licence") << int(ltLocal) << "锁授权不需要管理员账号！";
        QTest::newRow("cloud licence") << int(ltGlobalCustomer) << "已存在管理员账号！";
    }
    void newOnCustomerWithKeyOpensNothing() {
        QFETCH(int, type);
        QFETCH(QString, message);
        TLumoCustomerInfo customer;
        Pick(TLumoLicenseType(type), satCustomer, customer, [&](TCustomerSelectFrame* frame) {
            Search(frame, QStringLiteral("公司"));
            // With the row clicked last, acAdd works for this customer and not for the name typed
            // in the search box.
            ClickCell(frame->dgCustomer(), 0, 1);
            QCOMPARE(frame->SelectedCustomerId(), QStringLiteral("C1"));
            TLumoPromptScript prompts;
            frame->acAdd()->trigger();
            QCOMPARE(prompts.Messages(), QStringList{message});
            frame->acCancel()->trigger();
        });
        // Checked after the picker has closed and covers both kinds of add window.
        QCOMPARE(FAddWindowsShown, 0);
    }

    // "New" after typing: the card licence's form proposes the typed name and creates a domestic
    // company; the picker answers the created customer.
    void newCardCustomerFromTypedName() {
        TLumoCustomerInfo customer;
        QString proposed;
        FOnAddForm = [&](TAddCustomerForm* form) {
            // Read before the text is replaced, as the proposal is what the picker passed on.
            proposed = form->edtCustomerName()->text();
            form->edtCustomerName()->setText(QStringLiteral("新'客户"));
            form->acConfirm()->trigger();
        };
        const bool chosen = Pick(ltLocal, satCustomer, customer, [&](TCustomerSelectFrame* frame) {
            Search(frame, QStringLiteral("丁公司"));
            ClickCell(frame->dgCustomer(), 0, 1);
            EnterEdit(frame->edtCustomerName()); // the edit was entered after the row click
            // The clicked row stops counting once the edit is entered. If it still counted, acAdd
            // would work for C1 and answer with the message that card licences need no
            // administrator, and no form would open.
            QVERIFY(frame->SelectedCustomerId().isEmpty());
            frame->acAdd()->trigger();
        });
        QCOMPARE(proposed, QStringLiteral("丁公司"));
        // Nobody confirmed the picker: a successful create closes it and hands the new customer to
        // the caller.
        QVERIFY(chosen);
        QCOMPARE(customer.CustomerID, QStringLiteral("NEW1"));
        QCOMPARE(customer.CustomerName, QStringLiteral("新'客户"));
        const TRecordedRequest created = FServer->LastRequest();
        // The create is the last request, so no administrator call follows it for a card licence.
        QCOMPARE(created.Path, kCreatePath);
        QCOMPARE(created.Field("CreatorID"), QString::number(kUserId));
        QCOMPARE(created.Field("RegionAttr"), QString::number(raDomestic));
        QCOMPARE(created.Field("CustomerType"), QStringLiteral("company"));
        QCOMPARE(created.Field("CustomerName"), QStringLiteral("新'客户"));
    }

    void cancelledFormKeepsPickerOpen() {
        TLumoCustomerInfo customer;
        int picked = 0;
        const bool chosen = Pick(ltNet, satCustomer, customer, [&](TCustomerSelectFrame* frame) {
            frame->edtCustomerName()->setText(QStringLiteral("丁公司"));
            EnterEdit(frame->edtCustomerName());
            frame->acAdd()->trigger(); // the form is cancelled by the hook
            QCOMPARE(OverlayResult(frame), mrNone);
            // A failed QCOMPARE returns from the lambda, so this line is reached only if the
            // picker was still open. The count checked below proves that the callback ran that
            // far, and did so once.
            ++picked;
            frame->acCancel()->trigger();
        });
        QVERIFY(!chosen);
        QVERIFY(customer.CustomerName.isEmpty());
        QCOMPARE(picked, 1);
        QCOMPARE(FAddWindowsShown, 1);
        // The name was typed but never searched, and the cancelled form created nothing.
        QCOMPARE(FServer->RequestCount(), 0);
    }

    // In administrator mode the typed text is an account, not a name: the cloud frame starts empty.
    void newInAdminModeLeavesNameEmpty() {
        TLumoCustomerInfo customer;
        QString name;
        bool nameEnabled = false;
        FOnAddFrame = [&](TCustomerAddFrame* frame) {
            name = frame->edtCustomerName()->text();
            // An enabled name edit means that a new customer is being made; for an existing one it
            // is locked, as adminForExistingCustomer checks. Both values are copied here because
            // the frame is gone when they are compared.
            nameEnabled = frame->edtCustomerName()->isEnabled();
            frame->acCancel()->trigger();
        };
        Pick(ltGlobalPersonal, satAdmin, customer, [&](TCustomerSelectFrame* frame) {
            frame->edtCustomerName()->setText(QStringLiteral("boss@x.cn"));
            EnterEdit(frame->edtCustomerName());
            frame->acAdd()->trigger();
            frame->acCancel()->trigger();
        });
        QCOMPARE(FAddWindowsShown, 1);
        QCOMPARE(name, QString());
        QVERIFY(nameEnabled);
    }

    // The administrator of an existing customer: no second customer, the activation notice unless
    // the member is a cloud account already.
    void adminForExistingCustomer_data() {
        QTest::addColumn<bool>("cloudAccount");
        QTest::newRow("new account") << false;
        QTest::newRow("cloud account already") << true;
    }
    void adminForExistingCustomer() {
        QFETCH(bool, cloudAccount);
        FCloudAccount = cloudAccount;
        TLumoCustomerInfo customer;
        QStringList messages;
        FOnAddFrame = [&](TCustomerAddFrame* frame) {
            // The name is shown but locked, since the administrator is added to this very
            // customer.
            QVERIFY(!frame->edtCustomerName()->isEnabled());
            QCOMPARE(frame->edtCustomerName()->text(), QStringLiteral("丙公司"));
            // The box keeps the licence type as item data, so the check does not depend on the
            // order of its entries.
            QCOMPARE(frame->cbLicenseType()->currentData().toInt(), int(ltGlobalSoftkey));
            TLumoPromptScript prompts;
            frame->edtInputEdit()->setText(QStringLiteral("boss@x.cn"));
            frame->acConfirm()->trigger();
            messages = prompts.Messages();
        };
        // Neither confirm nor cancel is needed: once the add frame succeeds, the picker closes
        // with the customer completed. Row 2 is 丙公司, which has no member yet.
        const bool chosen = Pick(ltGlobalSoftkey, satCustomer, customer, [&](TCustomerSelectFrame* frame) {
            Search(frame, QStringLiteral("丙"));
            ClickCell(frame->dgCustomer(), 2, 1);
            frame->acAdd()->trigger();
        });
        QVERIFY(chosen);
        QCOMPARE(customer.CustomerID, QStringLiteral("C3"));
        QCOMPARE(customer.Member.MemberID, QStringLiteral("NM1"));
        // No create between the two: the customer keeps its id C3, and the new member is attached
        // to that.
        QCOMPARE(Paths(FServer->Requests()), (QStringList{kSearchPath, kAdminPath}));
        const TRecordedRequest admin = FServer->LastRequest();
        QCOMPARE(admin.Field("CustomerID"), QStringLiteral("C3"));
        QCOMPARE(admin.Field("LicenseType"), QString::number(ltGlobalSoftkey));
        QCOMPARE(admin.Field("RegionAttr"), QString::number(raForeign));
        QCOMPARE(admin.Field("MemberEmail"), QStringLiteral("boss@x.cn"));
        const QStringList notice{QStringLiteral("已创建管理员账号，请查收邮箱boss@x.cn中的激活邮件，并激活管理员权限")};
        // A member that is a cloud account already has nothing to activate, so no message at all
        // may appear.
        QCOMPARE(messages, cloudAccount ? QStringList{} : notice);
    }

    void addFrameChecksInput_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        // The licence type selects both the check and the wording: ltLocalCustomer takes a mobile
        // number, the other types used here an e-mail address. An empty field is reported before
        // the format is looked at.
        QTest::newRow("no mobile") << int(ltLocalCustomer) << "甲"
                                   << ""
                                   << "客户名称或保密手机号不能为空！";
        QTest::newRow("no name") << int(ltGlobalPersonal) << ""
                                 << "a@b.cn"
                                 << "客户名称或管理员账号不能为空！";
        QTest::newRow("ten digits") << int(ltLocalCustomer) << "甲"
                                    << "1380013800"
                                    << "请输入有效的手机号！";
        // Eleven digits, so the length alone would pass; it is the start that is refused.
        // 13800138000, used in the other tests, is accepted.
        QTest::newRow("starts with 12") << int(ltLocalCustomer) << "甲"
                                        << "12800138000"
                                        << "请输入有效的手机号！";
        QTest::newRow("not an address") << int(ltLocalPersonal) << "甲"
                                        << "boss"
                                        << "请输入有效的邮箱！";
    }
    void addFrameChecksInput() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, input);
        QFETCH(QString, message);
        TLumoCustomerInfo customer;
        // The name under test reaches the frame through the record given to Execute, not by
        // typing.
        customer.CustomerName = name;
        QStringList messages;
        FOnAddFrame = [&](TCustomerAddFrame* frame) {
            TLumoPromptScript prompts;
            frame->edtInputEdit()->setText(input);
            frame->acConfirm()->trigger(); // refused: the frame stays open
            messages = prompts.Messages();
            frame->acCancel()->trigger();
        };
        QVERIFY(!TCustomerAddFrame::Execute(TLumoLicenseType(type), customer));
        QCOMPARE(messages, QStringList{message});
        // The input is refused before the create, so no customer can be left behind without an
        // administrator or enterprise.
        QCOMPARE(FServer->RequestCount(), 0);
        QCOMPARE(customer.CustomerName, name);
    }

    // A new customer of each cloud type: region and customer type by licence, then the binding
    // (type 5) or the administrator (the others).
    void newCloudCustomer_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("region");
        QTest::addColumn<QString>("customerType");
        QTest::addColumn<QString>("input");
        // Types 2 and 3 go out as foreign, 5 and 6 as domestic; within each pair one is personal
        // and one a company. Type 5 is the one that takes a mobile number.
        QTest::newRow("type 2") << int(ltGlobalPersonal) << int(raForeign) << "personal"
                                << "a@b.cn";
        QTest::newRow("type 3") << int(ltGlobalCustomer) << int(raForeign) << "company"
                                << "a@b.cn";
        QTest::newRow("type 5") << int(ltLocalCustomer) << int(raDomestic) << "company"
                                << "13800138000";
        QTest::newRow("type 6") << int(ltLocalPersonal) << int(raDomestic) << "personal"
                                << "a@b.cn";
    }
    void newCloudCustomer() {
        QFETCH(int, type);
        QFETCH(int, region);
        QFETCH(QString, customerType);
        QFETCH(QString, input);
        const bool enterprise = type == ltLocalCustomer;
        // Keeps the activation notice from appearing, as no prompt script is set up in this test
        // to answer it.
        FCloudAccount = true;
        TLumoCustomerInfo customer;
        FOnAddFrame = [&](TCustomerAddFrame* frame) {
            QCOMPARE(frame->lbInputLable()->text(),
                     enterprise ? QStringLiteral("保密手机号") : QStringLiteral("管理员账号"));
            if (enterprise)
                QCOMPARE(frame->lblInputHint()->text(), QStringLiteral("* 请输入11位手机号"));
            QCOMPARE(frame->cbLicenseType()->count(), 5);
            // The five entries start at type 2, so the index is the type minus 2: type 2 is at 0,
            // type 5 at 3 and type 6 at 4.
            QCOMPARE(frame->cbLicenseType()->currentIndex(), type - 2);
            frame->edtCustomerName()->setText(QStringLiteral("新客户"));
            frame->edtInputEdit()->setText(input);
            frame->acConfirm()->trigger();
        };
        QVERIFY(TCustomerAddFrame::Execute(TLumoLicenseType(type), customer));
        const QList<TRecordedRequest> sent = FServer->Requests();
        // Exactly two calls in this order, because the second carries the id NEW1 that the first
        // returned.
        QCOMPARE(Paths(sent), (QStringList{kCreatePath, enterprise ? kBindPath : kAdminPath}));
        QCOMPARE(sent[0].Field("RegionAttr"), QString::number(region));
        QCOMPARE(sent[0].Field("CustomerType"), customerType);
        // The create already carries the input, be it an e-mail address or a mobile number, as the
        // account name.
        QCOMPARE(sent[0].Field("AccountName"), input);
        QCOMPARE(sent[1].Field("RegionAttr"), QString::number(region));
        QCOMPARE(sent[1].Field("CreatorID"), QString::number(kUserId));
        QCOMPARE(customer.CustomerID, QStringLiteral("NEW1"));
        if (enterprise) {
            QCOMPARE(sent[1].Field("EnterpriseSecretPhoneNum"), input);
            // The binding names this field CustomerId and the administrator request below
            // CustomerID; the two spellings are not interchangeable.
            QCOMPARE(sent[1].Field("CustomerId"), QStringLiteral("NEW1"));
            QCOMPARE(customer.EnterpriseInfo.EnterpriseGlobalId, QStringLiteral("NE1"));
        } else {
            QCOMPARE(sent[1].Field("CustomerID"), QStringLiteral("NEW1"));
            QCOMPARE(customer.Member.MemberID, QStringLiteral("NM1"));
        }
    }

    // A failing server call leaves the action; the picker stays open and usable.
    void searchFailureKeepsPickerOpen() {
        TLumoCustomerInfo customer;
        const bool chosen = Pick(ltLocal, satCustomer, customer, [&](TCustomerSelectFrame* frame) {
            // Takes the place of Handle's reply for the search path, so the failure comes from the
            // server and not from a check in the picker.
            FServer->Answer(kSearchPath, 500);
            frame->edtCustomerName()->setText(QStringLiteral("甲"));
            QVERIFY_RAISED_AT_BOUNDARY(frame->acSearch()->trigger());
            // Shows that the picker still obeys after the failure: clearing empties the edit and
            // also forgets that it was the last place entered.
            frame->acClear()->trigger();
            QCOMPARE(frame->edtCustomerName()->text(), QString());
            QVERIFY(!frame->IsMouseLastInEdit());
            frame->acCancel()->trigger();
        });
        QVERIFY(!chosen);
    }
};

QTEST_MAIN(TestCustomerSelectFram)
#include "tst_CustomerSelectFram.moc"
