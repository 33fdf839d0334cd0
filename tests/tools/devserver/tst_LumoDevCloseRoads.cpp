// The main window against the development server, as a person uses it: a submitted form's tab
// closes without asking whichever way it closes; a form decided in its tab offers that decision no
// more; and with the server slow, a card search shows the busy indicator for the whole call, and a
// close of the window asked for during a call acts once the call ends.
#include "core/session/LumoSessionManager.h"
#include "modules/apply/LumoApplyFram.h"
#include "modules/apply/product/ProductApplyFramesRegistration.h"
#include "modules/apply/product/ReturnCardApplyFram.h"
#include "modules/query/CardQueryFram.h"
#include "modules/query/LumoQueryFrames.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/mainwindow/LumoProgressNotifier.h"
#include "shell/mainwindow/MainFrm.h"
#include "tests/support/DevServerSession.h"
#include "tests/support/forms/ModalScript.h"
#include "tools/loopback/ReplyRelay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr auto HoldBound = std::chrono::seconds(60);

// A relay in front of the server's older API that holds the answer to the next request to one
// path until the test lets it go. The client waits for its answer on the UI thread, so what the
// test does while the answer is held runs on a thread of its own.
class THoldingRelay {
public:
    explicit THoldingRelay(quint16 ATargetPort) : FTargetPort(ATargetPort) {
        FServer.SetHandler([this](const TRecordedRequest& ARequest) { return Forward(ARequest); });
    }
    ~THoldingRelay() {
        Release();
        if (FStep.joinable())
            FStep.join();
    }

    QString Url() const { return FServer.Url(); }

    // The next request whose path ends in APathEnd is held; AWhileHeld runs on a thread of its own
    // once it is, then the answer goes. Held() says whether a request was held at all.
    void HoldNext(const QByteArray& APathEnd, std::function<void()> AWhileHeld) {
        {
            std::lock_guard lock(FLock);
            FPathEnd = APathEnd;
            FHeld = false;
            FReleased = false;
        }
        FStep = std::thread([this, step = std::move(AWhileHeld)] {
            std::unique_lock lock(FLock);
            if (!FCondition.wait_for(lock, HoldBound, [this] { return FHeld; }))
                return;
            lock.unlock();
            step();
            Release();
        });
    }
    // Waits for the thread of HoldNext; true when a request was held and let go.
    bool Finish() {
        if (FStep.joinable())
            FStep.join();
        std::lock_guard lock(FLock);
        return FHeld && FReleased;
    }

private:
    void Release() {
        std::lock_guard lock(FLock);
        FReleased = true;
        FCondition.notify_all();
    }
    TScriptedReply Forward(const TRecordedRequest& ARequest) {
        {
            std::unique_lock lock(FLock);
            if (!FPathEnd.isEmpty() && ARequest.Path.endsWith(FPathEnd)) {
                FPathEnd.clear();
                FHeld = true;
                FCondition.notify_all();
                FCondition.wait_for(lock, HoldBound, [this] { return FReleased; });
            }
        }
        TScriptedReply reply = TScriptedReply::Raw(502);
        try {
            const platform::THttpResponse response =
                platform::THttpClient::Send(TReplyRelay::ToHttpRequest(ARequest, FTargetPort));
            reply = TScriptedReply::Raw(response.Status, response.Body);
            reply.ContentType = response.Header("Content-Type");
        } catch (const std::exception&) {
        }
        return reply;
    }

    quint16 FTargetPort;
    std::mutex FLock;
    std::condition_variable FCondition;
    QByteArray FPathEnd;
    bool FHeld = false;
    bool FReleased = false;
    std::thread FStep;
    TLoopbackHttpServer FServer; // last: it stops serving before the rest goes
};

// The visible, enabled tool buttons of AFrame captioned with one of ATexts.
QStringList OfferedButtons(QWidget* AFrame, const QStringList& ATexts) {
    QStringList offered;
    for (QToolButton* button : AFrame->findChildren<QToolButton*>())
        if (button->isVisible() && button->isEnabled() && ATexts.contains(button->text()))
            offered << button->text();
    offered.sort();
    return offered;
}

QToolButton* ToolButton(QWidget* AFrame, const QString& AText) {
    for (QToolButton* button : AFrame->findChildren<QToolButton*>())
        if (button->isVisible() && button->text() == AText)
            return button;
    return nullptr;
}

// A person at the real boxes: reads each box that comes up and answers it with Yes or OK.
class TBoxReader {
public:
    TBoxReader() {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == FLast)
                return;
            FLast = box;
            FRead << box->text();
            QAbstractButton* button = box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)
                                                                    : box->button(QMessageBox::Ok);
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
        });
        FTimer.start();
    }
    const QStringList& Read() const { return FRead; }

private:
    QTimer FTimer;
    QPointer<QMessageBox> FLast;
    QStringList FRead;
};

} // namespace

class TestLumoDevCloseRoads : public QObject {
    Q_OBJECT
    std::unique_ptr<TDevServerSession> FSession;
    QPointer<TMainForm> FForm;

    void ShowSignedIn(const QString& AUser) {
        FSession->SignIn(AUser);
        FForm = new TMainForm();
        FForm->resize(1280, 860);
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm));
        QVERIFY(FForm->MainFrame());
    }
    // The module's item in the navigation bar clicked, its group opened first.
    void ClickModule(const QString& AName) {
        QToolBox* bar = FForm->MainFrame()->ipNavBar();
        for (int i = 0; i < bar->count(); ++i) {
            auto* list = qobject_cast<QListWidget*>(bar->widget(i));
            const QList<QListWidgetItem*> items = list ? list->findItems(AName, Qt::MatchExactly)
                                                       : QList<QListWidgetItem*>{};
            if (items.isEmpty())
                continue;
            bar->setCurrentIndex(i);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
            return;
        }
        QFAIL(qPrintable(QStringLiteral("no module %1").arg(AName)));
    }
    void ClickUserMenu(const char* AButton) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(FForm->imgUserPic(), &enter);
        auto* button = FForm->advUserMenuPopup()->findChild<QPushButton*>(QString::fromLatin1(AButton));
        QVERIFY(button && button->isVisible());
        QTRY_VERIFY(!button->size().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A person clicks the button once the window has laid it out.
    void Click(QWidget* AFrame, const QString& AText) {
        QToolButton* button = ToolButton(AFrame, AText);
        QVERIFY2(button, qPrintable(AText));
        QTRY_VERIFY(!button->size().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTabWidget* Tabs() const { return FForm->MainFrame()->advPageList(); }

private slots:
    void initTestCase() {
        RegisterProductApplyFrames();
        RegisterQueryFrames();
    }
    void init() { FSession = std::make_unique<TDevServerSession>(); }
    void cleanup() {
        delete FForm.data();
        FSession.reset();
    }

    // demo files a return of the cards he holds in 退锁申请 and acknowledges 提交成功; the tab then
    // closes without the question about unsaved data, whichever way it closes.
    void aSubmittedFormClosesWithoutAsking_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("the tab's close button") << QStringLiteral("tab") << QStringList{};
        QTest::newRow("重新登录") << QStringLiteral("relogin")
                                  << QStringList{QStringLiteral("您确认要注销当前用户么？")};
        QTest::newRow("退出系统") << QStringLiteral("exit")
                                  << QStringList{QStringLiteral("您确认要退出当前应用程序么？")};
    }
    void aSubmittedFormClosesWithoutAsking() {
        QFETCH(QString, way);
        QFETCH(QStringList, asked);
        ShowSignedIn(QStringLiteral("demo"));
        ClickModule(QStringLiteral("退锁申请"));
        QCOMPARE(Tabs()->count(), 2);
        auto* frame = qobject_cast<TReturnCardApplyFrame*>(FForm->findChild<TReturnCardApplyFrame*>());
        QVERIFY(frame);
        {
            TModalScript overlays({PickAllOwnCards});
            Click(frame, QStringLiteral("添加"));
            QVERIFY(overlays.Done());
        }
        QVERIFY(frame->mtCards()->RecordCount() > 0);
        {
            TBoxReader person;
            Click(frame, QStringLiteral("提交"));
            QCOMPARE(person.Read(), QStringList{QStringLiteral("提交成功")});
        }
        QVERIFY(!frame->acSubmit()->isEnabled());

        TBoxReader prompts;
        if (way == QLatin1String("tab")) {
            QWidget* close = Tabs()->tabBar()->tabButton(1, QTabBar::RightSide);
            QVERIFY(close);
            QTRY_VERIFY(!close->size().isEmpty());
            QTest::mouseClick(close, Qt::LeftButton);
            QCOMPARE(Tabs()->count(), 1);
        } else if (way == QLatin1String("relogin")) {
            ClickUserMenu("btnReLogin");
            QTRY_VERIFY(FForm->LoginFrame());
            QVERIFY(!FForm->MainFrame());
        } else {
            ClickUserMenu("btnExit");
            QTRY_VERIFY(FForm.isNull());
        }
        QTRY_COMPARE(prompts.Read(), asked);
    }

    // A decision taken in the form's own tab, the server answering success: the tab no longer
    // offers it.
    void aDecidedFormOffersNoDecision_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("applyId");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("decisions");
        // The return form waiting at sunqi's step, rejected by sunqi.
        QTest::newRow("驳回") << QStringLiteral("sunqi") << QStringLiteral("HC-TS-20260106-J") << int(amApproval) << 2
                              << QStringLiteral("驳回") << QStringList{QStringLiteral("同意"), QStringLiteral("驳回")};
        // The return form zhangsan filed, withdrawn by him from its view.
        QTest::newRow("撤回") << QStringLiteral("zhangsan") << QStringLiteral("HC-TS-20260106-C") << int(amView) << 0
                              << QStringLiteral("撤回") << QStringList{QStringLiteral("撤回")};
    }
    void aDecidedFormOffersNoDecision() {
        QFETCH(QString, user);
        QFETCH(QString, applyId);
        QFETCH(int, mode);
        QFETCH(int, step);
        QFETCH(QString, button);
        QFETCH(QStringList, decisions);
        ShowSignedIn(user);
        QVERIFY(OpenApplyForm(atReturnApply, 0, applyId, TLumoApplyMode(mode), step, aemRemain));
        auto* frame = FForm->findChild<TLumoApplyFrame*>();
        QVERIFY(frame);
        QCOMPARE(OfferedButtons(frame, decisions), decisions);
        TBoxReader prompts;
        Click(frame, button);
        QCOMPARE(prompts.Read().size(), 1);
        QCOMPARE(OfferedButtons(frame, decisions), QStringList{});
        // Activating the tab again refreshes it: still nothing to decide.
        Tabs()->setCurrentIndex(0);
        Tabs()->setCurrentIndex(1);
        QCOMPARE(OfferedButtons(frame, decisions), QStringList{});
    }

    // The card search with the server holding its answer: the busy indicator is on while the
    // answer is held, and off once it came.
    void aCardSearchShowsTheBusyIndicatorForTheWholeCall() {
        ShowSignedIn(QStringLiteral("demo"));
        THoldingRelay relay(quint16(QUrl(FSession->OlderApiUrl()).port()));
        TLumoSessionManager::Instance()->SetLastServer(relay.Url());
        ClickModule(QStringLiteral("加密锁查询"));
        auto* frame = FForm->findChild<TCardQueryFrame*>();
        QVERIFY(frame);
        TLumoProgressNotifier* notifier = FForm->ProgressNotifier();
        QVERIFY(!notifier->IsActive());
        bool busyWhileHeld = false;
        bool notifierUp = false;
        relay.HoldNext("data/owner/card", [&] {
            busyWhileHeld = notifier->IsActive();
            notifierUp = notifier->ProcessExists();
        });
        Click(frame, QStringLiteral("查询"));
        QVERIFY(relay.Finish());
        QVERIFY(busyWhileHeld);
        QCOMPARE(notifierUp, QFileInfo::exists(notifier->NotifierFile()));
        QVERIFY(!notifier->IsActive());
        QVERIFY(frame->mtCards()->RecordCount() > 0);
    }

    // The window's close asked for while the server holds the answer of a search or an export:
    // nothing is freed under the running action (its boxes come with the tab still there), and
    // once the action ends the close query runs and the window closes.
    void aCloseDuringACallActsOnceTheCallEnds_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("查询") << QStringLiteral("查询") << QStringList{};
        QTest::newRow("导出") << QStringLiteral("导出")
                              << QStringList{QStringLiteral("当前记录略多"), QStringLiteral("(save)"),
                                             QStringLiteral("导出完成")};
    }
    void aCloseDuringACallActsOnceTheCallEnds() {
        QFETCH(QString, button);
        QFETCH(QStringList, boxes);
        ShowSignedIn(QStringLiteral("demo"));
        THoldingRelay relay(quint16(QUrl(FSession->OlderApiUrl()).port()));
        TLumoSessionManager::Instance()->SetLastServer(relay.Url());
        ClickModule(QStringLiteral("加密锁查询"));
        QPointer<TCardQueryFrame> frame = FForm->findChild<TCardQueryFrame*>();
        QVERIFY(frame);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cards.xlsx"));

        // Every box answered as a person does, after the box's own event loop has taken in what
        // was waiting for the window.
        TLumoPromptScript script({IDYES}, IDOK);
        script.AddFileName(file);
        TLumoPromptHandler answer = SetPromptHandler({});
        QStringList shown;
        bool tabUnderEveryBox = true;
        SetPromptHandler([&](TLumoPrompt& prompt) {
            shown << (prompt.Kind == pkSaveFile ? QStringLiteral("(save)")
                                                : prompt.Message.section(QChar(u'，'), 0, 0));
            QCoreApplication::processEvents();
            tabUnderEveryBox = tabUnderEveryBox && !frame.isNull() && !FForm.isNull() && FForm->isVisible();
            return answer(prompt);
        });
        auto restore = qScopeGuard([&] { SetPromptHandler(answer); });

        QWindow* window = FForm->windowHandle();
        QVERIFY(window);
        relay.HoldNext("data/owner/card", [window] { QCoreApplication::postEvent(window, new QCloseEvent); });
        Click(frame, button);
        QVERIFY(relay.Finish());
        QTRY_VERIFY_WITH_TIMEOUT(FForm.isNull(), 20000);
        QCOMPARE(shown, boxes);
        QVERIFY(tabUnderEveryBox);
        if (button == QLatin1String("导出"))
            QVERIFY(QFileInfo(file).size() > 0);
    }
};

QTEST_MAIN(TestLumoDevCloseRoads)
#include "tst_LumoDevCloseRoads.moc"
