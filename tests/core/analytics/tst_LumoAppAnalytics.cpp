/*
 * Runs the application's single analytics instance in a real widget session and reads the hits it
 * delivers to a loopback server. A test starts it with Init, works windows, buttons and menus or
 * calls it directly, and then collects the hits as parsed queries or as short texts. Collecting
 * ends the instance, because that is what delivers its queue, so it comes after the last step to
 * be recorded. Init adds a Start hit in front and the end adds a Stop hit, so tests pick hits by
 * position or filter them by kind.
 */
#include "core/analytics/GoogleAnalytics.h"
#include "core/analytics/LumoAppAnalytics.h"
#include "core/analytics/LumoUniqueIdentifier.h"
#include "core/model/LumoDataIntfs.h"
#include "core/transport/client/LumoBaseClientNew.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/settings/Config.h"
#include "tools/loopback/LoopbackHttpServer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

// Stand-ins for the application's own classes, named as the application names them.
class TMainForm : public QWidget {
    Q_OBJECT
};
// Q_OBJECT matters in these small classes: without it metaObject()->className() would give the
// name of the Qt base, here QFrame, and not the TPanel expected in the paths.
class TPanel : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
};
class TButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};
// It adds nothing to QFrame, yet the show test expects a screen view for it and none for a plain
// QFrame, so the class itself sets the two apart.
class TCardQueryFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
};

// A manager of the current API with its protected operations opened up.
class TProbeNewClient : public TLumoBaseNewClient {
public:
    using TLumoBaseNewClient::Get;
    using TLumoBaseNewClient::Post;
    using TLumoBaseNewClient::TLumoBaseNewClient;
};

namespace {

constexpr const char* kPropertyId = "UA-42-1";

QString Item(const QUrlQuery& AHit, const char* AName) {
    // Escapes are decoded in full, so tests compare readable text. An absent parameter gives an
    // empty string just as an empty one does; where the difference matters the tests ask
    // hasQueryItem.
    return AHit.queryItemValue(QLatin1String(AName), QUrl::FullyDecoded);
}

// "t|detail" of each hit, for comparing sequences: events as "event|category|action|label",
// screens and views as "screenview|title", exceptions as "exception|text|fatal".
QString Summary(const QUrlQuery& AHit) {
    const QString type = Item(AHit, "t");
    if (type == "event")
        return QStringList{type, Item(AHit, "ec"), Item(AHit, "ea"), Item(AHit, "el")}.join('|');
    if (type == "exception")
        return QStringList{type, Item(AHit, "exd"), Item(AHit, "exf")}.join('|');
    // Types not handled above fall through to here. A timing hit has no cd and would give only
    // "timing|", so its test reads the parameters one by one.
    return type + '|' + Item(AHit, "cd");
}

// The form "MainForm" with its action list "acMain" holding "acOk", as the frames declare theirs.
QAction* ListAction(TMainForm& AForm) {
    AForm.setObjectName("MainForm");
    auto* actions = new QActionGroup(&AForm);
    actions->setObjectName("acMain");
    // The action's parent is the group and not a button or menu, so its place in the object tree
    // does not tell which control the user worked.
    auto* action = new QAction(QString::fromUtf8("确定"), actions);
    action->setObjectName("acOk");
    return action;
}

} // namespace

class TestLumoAppAnalytics : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void instanceBeforeInitRaises();
    void startAndStopHits();
    void initReplacesInstance();
    void actionCategoryIsPathOfItsControl_data();
    void actionCategoryIsPathOfItsControl();
    void menuOwnItemsAreNoActions();
    void actionChosenAfterAnOwnItemWasHovered_data();
    void actionChosenAfterAnOwnItemWasHovered();
    void actionWithoutComponentHasEmptyCategory();
    void windowsAndFramesReportedOnFirstShow();
    void eachActiveWindowChangeReportedOnce();
    void exceptionsAndTimingsPassThrough();
    void serverFailureBecomesExceptionHit_data();
    void serverFailureBecomesExceptionHit();

private:
    // Frees the instance, which delivers what it queued, and gives the hits in order.
    QList<QUrlQuery> DeliveredHits();
    QStringList DeliveredSummaries();

    std::unique_ptr<TLoopbackHttpServer> FServer;
};

void TestLumoAppAnalytics::init() {
    // Server and setting are ready before a test calls Init, so the Start hit already goes to this
    // server.
    FServer = std::make_unique<TLoopbackHttpServer>();
    FServer->Answer("/collect", 200);
    platform::config::SetValue(QLatin1String(platform::config::kAnalyticsEndpoint), FServer->Url("/collect"));
}

// QtTest runs this after a failed test as well, so an instance left by an early return does not
// reach the next test. After a test that has collected its hits, Done is called a second time with
// no instance left, and it has to accept that.
void TestLumoAppAnalytics::cleanup() { TLumoAppAnalytics::Done(); }

QList<QUrlQuery> TestLumoAppAnalytics::DeliveredHits() {
    TLumoAppAnalytics::Done();
    QList<QUrlQuery> hits;
    for (const TRecordedRequest& request : FServer->Requests()) {
        // The failure test uses the same server for its API calls, so requests to other paths are
        // left out.
        if (request.Path == "/collect")
            hits << QUrlQuery(QString::fromLatin1(request.Body));
    }
    return hits;
}

// Ends the instance too, by way of DeliveredHits, so a test can collect its hits only once per
// Init.
QStringList TestLumoAppAnalytics::DeliveredSummaries() {
    QStringList summaries;
    for (const QUrlQuery& hit : DeliveredHits())
        summaries << Summary(hit);
    return summaries;
}

void TestLumoAppAnalytics::instanceBeforeInitRaises() {
    QVERIFY(!TLumoAppAnalytics::HasInstance());
    try {
        TLumoAppAnalytics::Instance();
        QFAIL("no exception");
    } catch (const ELumoException& e) {
        QCOMPARE(e.Message(), QStringLiteral("实例没有初始化"));
    }
}

void TestLumoAppAnalytics::startAndStopHits() {
    TLumoAppAnalytics::Init(kPropertyId);
    TLumoAppAnalytics& instance = TLumoAppAnalytics::Instance();
    QCOMPARE(&TLumoAppAnalytics::Instance(), &instance);
    QCOMPARE(instance.PropertyId(), QString::fromLatin1(kPropertyId));
    QCOMPARE(instance.GoogleAnalytics().ClientId(), GetMachineId());
    // Frees the instance, so the reference taken above must not be used from here on.
    const QList<QUrlQuery> hits = DeliveredHits();
    QCOMPARE(hits.size(), 2);
    // The text ends with a bar because the label of this event is empty.
    QCOMPARE(Summary(hits[0]), QStringLiteral("event|Application|Start|"));
    QCOMPARE(Summary(hits[1]), QStringLiteral("event|Application|Stop|"));
    QCOMPARE(Item(hits[0], "tid"), QString::fromLatin1(kPropertyId));
    QCOMPARE(Item(hits[0], "cid"), GetMachineId());
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(Item(hits[0], "sr"), QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height()));
    // The screen's density and the session start go with the first hit only.
    QCOMPARE(Item(hits[0], "cd1"), QString::number(qRound(screen->logicalDotsPerInchX())));
    QCOMPARE(Item(hits[0], "sc"), QStringLiteral("start"));
    QVERIFY(!hits[1].hasQueryItem("cd1"));
    QVERIFY(!hits[1].hasQueryItem("sc"));
}

void TestLumoAppAnalytics::initReplacesInstance() {
    TLumoAppAnalytics::Init(kPropertyId);
    // The second call has to finish the first instance before it starts its own: the Stop of the
    // first stands before the second Start.
    TLumoAppAnalytics::Init(kPropertyId);
    QCOMPARE(DeliveredSummaries(), QStringList({"event|Application|Start|", "event|Application|Stop|",
                                                "event|Application|Start|", "event|Application|Stop|"}));
}

void TestLumoAppAnalytics::actionCategoryIsPathOfItsControl_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("category");
    QTest::newRow("tool button showing the action") << "default action"
                                                    << "TMainForm[MainForm]/TPanel[pnlBottom]/TButton[btnOk]";
    QTest::newRow("button whose click runs it") << "linked button"
                                                << "TMainForm[MainForm]/TPanel[pnlBottom]/QPushButton[btnLinked]";
    // A menu entry is not a widget, so the path runs through the menu and ends with the action
    // shown in it.
    QTest::newRow("menu item") << "menu"
                               << "TMainForm[MainForm]/QMenu[pmMain]/QAction[acOk]";
    // Here the path ends with the item the user chose, miOk, and not with acOk, which it runs.
    QTest::newRow("menu item forwarding to the action") << "forwarding item"
                                                        << "TMainForm[MainForm]/QMenu[pmMain]/QAction[miOk]";
    // In this row and the two after it no control was clicked to run the action, so the event is
    // still reported but with an empty category.
    QTest::newRow("run by code") << "code"
                                 << "";
    QTest::newRow("shortcut") << "shortcut"
                              << "";
    QTest::newRow("Enter in an edit box") << "enter"
                                          << "";
}

// The actions belong to the form's action list, as the frames' actions do; the category names
// the control the user worked.
void TestLumoAppAnalytics::actionCategoryIsPathOfItsControl() {
    QFETCH(QString, how);
    QFETCH(QString, category);
    TLumoAppAnalytics::Init(kPropertyId);
    TMainForm form;
    QAction* action = ListAction(form);
    auto* panel = new TPanel(&form);
    panel->setObjectName("pnlBottom");
    auto* button = new TButton(panel);
    button->setObjectName("btnOk");
    button->setDefaultAction(action);
    auto* linked = new QPushButton(QString::fromUtf8("确定"), panel);
    linked->setObjectName("btnLinked");
    // Only this connection ties the button to the action; unlike btnOk, it does not have it as its
    // default action.
    connect(linked, &QPushButton::clicked, action, [action] { action->trigger(); });
    auto* menu = new QMenu(&form);
    menu->setObjectName("pmMain");
    menu->addAction(action);
    // A menu's own item that runs the action, as the tab menu's items do.
    auto* forwarding = menu->addAction(QString::fromUtf8("确定"));
    forwarding->setObjectName("miOk");
    connect(forwarding, &QAction::triggered, action, &QAction::trigger);
    action->setShortcut(QKeySequence(Qt::Key_F5));
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works through the widgets its action was added to, and this adds the form itself
    // to them.
    form.addAction(action);
    // Enter in the edit box runs the action, as the frames' search boxes do.
    auto* edit = new QLineEdit(panel);
    connect(edit, &QLineEdit::returnPressed, action, &QAction::trigger);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(button);
    layout->addWidget(linked);
    layout->addWidget(edit);
    (new QVBoxLayout(&form))->addWidget(panel);
    int runs = 0;
    // Counts runs independently of analytics, to show that watching the action neither blocks nor
    // doubles it.
    connect(action, &QAction::triggered, [&runs] { ++runs; });
    int earlierClicks = 0;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (how == "default action") {
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (how == "linked button") {
        QTest::mouseClick(linked, Qt::LeftButton);
    } else if (how == "menu") {
        menu->popup(form.mapToGlobal(QPoint(5, 5)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // An entry has no widget of its own, so the click is aimed at the middle of its area in
        // the menu. The menu must be on screen first for that area to be valid.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    } else if (how == "forwarding item") {
        menu->popup(form.mapToGlobal(QPoint(5, 5)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(forwarding).center());
    } else if (how == "shortcut") {
        // A window shortcut fires only while its window is active, so the key must wait for the
        // activation.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The focus is on btnOk, yet the expected category is empty: a button that merely has the
        // focus must not be named.
        button->setFocus();
        QTest::keyClick(&form, Qt::Key_F5);
    } else if (how == "enter") {
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        // An earlier click does not make a later run by code the button's.
        QTest::mouseClick(button, Qt::LeftButton);
        // Gives the event loop a turn, so that work the click left queued is done before the
        // action is triggered by code.
        QTest::qWait(1);
        QCoreApplication::processEvents();
        // The first click has already run the action once. The counter starts again, and
        // earlierClicks makes the check below skip that click's event.
        runs = 0;
        earlierClicks = 1;
        action->trigger();
    }
    QCOMPARE(runs, 1); // the action still runs as usual
    // Drops the events of the earlier click, one in the code case and none otherwise. What remains
    // must be exactly one, so an action reported twice fails as well.
    const QStringList clicks = DeliveredSummaries().filter(QStringLiteral("|Click|")).mid(earlierClicks);
    // One action executed is one event, whatever ran it.
    QCOMPARE(clicks, QStringList{"event|" + category + QString::fromUtf8("|Click|确定")});
}

// The plain items of a menu (the tab menu's page entries, a combo box's clearing item) are no
// actions: choosing one runs its handler and reports nothing.
void TestLumoAppAnalytics::menuOwnItemsAreNoActions() {
    TLumoAppAnalytics::Init(kPropertyId);
    TMainForm form;
    form.setObjectName("MainForm");
    auto* menu = new QMenu(&form);
    menu->setObjectName("pmPages");
    // The menu makes this item and becomes its parent. Unlike miOk in the test above, it runs no
    // action of the form's list, so there is nothing to report.
    QAction* entry = menu->addAction(QString::fromUtf8("卡申请"));
    int chosen = 0;
    connect(entry, &QAction::triggered, [&chosen] { ++chosen; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    menu->popup(form.mapToGlobal(QPoint(5, 5)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QCOMPARE(chosen, 1);
    QCOMPARE(DeliveredSummaries().filter(QStringLiteral("|Click|")), QStringList());
}

void TestLumoAppAnalytics::actionChosenAfterAnOwnItemWasHovered_data() {
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("mouse") << false;
    QTest::newRow("keys") << true;
}

// A menu holding its own item and an action of the form's action list: the own item is made
// current first, then the action is chosen. The category names the action in that menu.
void TestLumoAppAnalytics::actionChosenAfterAnOwnItemWasHovered() {
    QFETCH(bool, byKeys);
    TLumoAppAnalytics::Init(kPropertyId);
    TMainForm form;
    QAction* action = ListAction(form);
    auto* menu = new QMenu(&form);
    menu->setObjectName("pmMain");
    // Added before the action, so the first Down key makes it current and the second moves on to
    // the action.
    QAction* own = menu->addAction(QString::fromUtf8("卡申请"));
    own->setObjectName("miPage");
    menu->addAction(action);
    int runs = 0;
    int ownRuns = 0;
    connect(action, &QAction::triggered, [&runs] { ++runs; });
    connect(own, &QAction::triggered, [&ownRuns] { ++ownRuns; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    menu->popup(form.mapToGlobal(QPoint(5, 5)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    if (byKeys) {
        QTest::keyClick(menu, Qt::Key_Down);
        // Waits until the own item really is current; otherwise the test could pass without the
        // state it is about.
        QTRY_COMPARE(menu->activeAction(), own);
        QTest::keyClick(menu, Qt::Key_Down);
        QTRY_COMPARE(menu->activeAction(), action);
        QTest::keyClick(menu, Qt::Key_Return);
    } else {
        QTest::mouseMove(menu, menu->actionGeometry(own).center());
        QTRY_COMPARE(menu->activeAction(), own);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    QTRY_COMPARE(runs, 1);
    // The own item was only passed over and never chosen, so its handler must not have run.
    QCOMPARE(ownRuns, 0);
    QCOMPARE(DeliveredSummaries().filter(QStringLiteral("|Click|")),
             QStringList{QString::fromUtf8("event|TMainForm[MainForm]/QMenu[pmMain]/QAction[acOk]|Click|确定")});
}

void TestLumoAppAnalytics::actionWithoutComponentHasEmptyCategory() {
    QCOMPARE(TLumoAppAnalytics::ComponentPath(nullptr), QString());
    QAction orphan("x");
    // Without a parent the path is the object alone, and a missing object name leaves the brackets
    // empty.
    QCOMPARE(TLumoAppAnalytics::ComponentPath(&orphan), QStringLiteral("QAction[]"));
    // A dialog owned by a form is a window of its own: the path starts at the dialog.
    TMainForm form;
    form.setObjectName("MainForm");
    // The dialog is on the stack but has the form as parent. Declared after the form, it is
    // destroyed first and leaves the form's children, so it is not deleted twice.
    QDialog dialog(&form);
    dialog.setObjectName("dlg");
    TButton button(&dialog);
    QCOMPARE(TLumoAppAnalytics::ComponentPath(&button), QStringLiteral("QDialog[dlg]/TButton[]"));
}

void TestLumoAppAnalytics::windowsAndFramesReportedOnFirstShow() {
    TLumoAppAnalytics::Init(kPropertyId);
    TMainForm form;
    form.setObjectName("MainForm");
    auto* frame = new TCardQueryFrame(&form);
    auto* plain = new QFrame(&form);
    form.show();
    form.hide();
    form.show();
    // The form is visible at this point, so hiding and showing the child gives it a real second
    // show, which must not be reported again.
    frame->hide();
    frame->show();
    plain->hide();
    plain->show();
    QDialog dialog(&form);
    dialog.show();
    const QStringList screens = DeliveredSummaries().filter(QStringLiteral("screenview|"));
    // Each name stands once, although form and frame were both shown more than once. The form is
    // expected before the frame inside it, and the plain QFrame does not appear.
    QCOMPARE(screens, QStringList({"screenview|TMainForm", "screenview|TCardQueryFrame", "screenview|QDialog"}));
}

void TestLumoAppAnalytics::eachActiveWindowChangeReportedOnce() {
    TLumoAppAnalytics::Init(kPropertyId);
    TMainForm first;
    first.setObjectName("MainForm");
    // Both windows have the same class, so the object name tells them apart: a view is reported by
    // object name, a screen by class name.
    TMainForm second;
    second.setObjectName("OtherForm");
    auto activate = [](QWidget& window) {
        window.show();
        window.activateWindow();
        // Activation is up to the window system and comes later, so the result of the wait is
        // handed back for the caller to verify.
        return QTest::qWaitForWindowActive(&window);
    };
    QVERIFY(activate(first));
    QVERIFY(activate(second));
    QVERIFY(activate(first));
    QVERIFY(activate(first)); // staying on one window reports nothing more
    const QStringList views = DeliveredSummaries().filter(QStringLiteral("appview|"));
    // MainForm stands twice because coming back to it is a change again, unlike screens, which are
    // reported on their first show only.
    QCOMPARE(views, QStringList({"appview|MainForm", "appview|OtherForm", "appview|MainForm"}));
}

void TestLumoAppAnalytics::exceptionsAndTimingsPassThrough() {
    TLumoAppAnalytics::Init(kPropertyId);
    TLumoAppAnalytics::Instance().LogException(QString::fromUtf8("未知错误"), true);
    TLumoAppAnalytics::Instance().LogTiming("Query", 120, "cards", "page 1");
    const QList<QUrlQuery> hits = DeliveredHits();
    // The two calls stand between Start at index 0 and Stop at index 3, so the exception is hit 1
    // and the timing hit 2.
    QCOMPARE(hits.size(), 4);
    QCOMPARE(Summary(hits[1]), QString::fromUtf8("exception|未知错误|1"));
    QCOMPARE(Item(hits[2], "t"), QStringLiteral("timing"));
    QCOMPARE(Item(hits[2], "utt"), QStringLiteral("120"));
}

void TestLumoAppAnalytics::serverFailureBecomesExceptionHit_data() {
    QTest::addColumn<bool>("post");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("hit");
    const QByteArray error = QByteArray(R"({"code":"1015","message":"审批已完成"})");
    const QString described = QString::fromUtf8("exception|错误代码：1015, 错误消息：审批已完成|0");
    QTest::newRow("POST error object") << true << error << described;
    // The GET reply carries the error object in Base64 and the POST reply carries it plain; both
    // must end up as the same text.
    QTest::newRow("GET error object") << false << error.toBase64() << described;
    // With an empty body there is no code or message to show, so a general text is reported and
    // the last field turns to 1, fatal.
    QTest::newRow("no error object: fatal") << true << QByteArray() << QString::fromUtf8("exception|未知错误|1");
}

// A status-299 reply of the server reaches analytics through the transport's hook.
void TestLumoAppAnalytics::serverFailureBecomesExceptionHit() {
    QFETCH(bool, post);
    QFETCH(QByteArray, body);
    QFETCH(QString, hit);
    FServer->Answer("/api/v1/probe", 299, body);
    TLumoAppAnalytics::Init(kPropertyId);
    {
        TProbeNewClient client(QStringLiteral("http://127.0.0.1"), FServer->Port(), QString());
        TLumoBaseRequest request;
        TLumoBaseResponse response;
        // Reporting does not swallow the failure: the caller still gets the exception.
        QVERIFY_THROWS_EXCEPTION(ELumoException, post ? client.Post("api/v1/probe", request, response)
                                                      : client.Get("api/v1/probe", response));
    }
    QStringList hits = DeliveredSummaries();
    // Start, the exception and Stop: one failed call is reported once.
    QCOMPARE(hits.size(), 3);
    QCOMPARE(hits[1], hit);
    // Once analytics has gone, failures are no longer reported.
    FServer->ClearRequests();
    // Collecting the hits above ended the instance, and the server still answers the probe with
    // 299, so this call fails with nobody to report it.
    TProbeNewClient client(QStringLiteral("http://127.0.0.1"), FServer->Port(), QString());
    TLumoBaseResponse response;
    QVERIFY_THROWS_EXCEPTION(ELumoException, client.Get("api/v1/probe", response));
    // The single request is the GET itself; a reported hit would make it two.
    QCOMPARE(FServer->RequestCount(), 1);
}

QTEST_MAIN(TestLumoAppAnalytics)
#include "tst_LumoAppAnalytics.moc"
