#include "shell/mainwindow/MainFrm.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoRestClient.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/user/LumoUserManagerNew.h"
#include "core/util/thread/LumoThreadTimer.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "platform/http/HttpClient.h"
#include "platform/settings/Config.h"
#include "shell/controls/LumoActionLink.h"
#include "shell/controls/LumoLocale.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoBlockedClose.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/ModalFram.h"
#include "shell/mainwindow/LumoExceptionHandler.h"
#include "shell/mainwindow/LumoImageUtils.h"
#include "shell/mainwindow/LumoNetSpeedProbe.h"
#include "shell/mainwindow/LumoProgressNotifier.h"
#include "shell/mainwindow/LumoSignOnReply.h"
#include "shell/mainwindow/LumoSystemTicks.h"
#include "shell/mainwindow/LumoWebPage.h"
#include "shell/mainwindow/LumoWidgetUtils.h"
#include "shell/mainwindow/MainFram.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The window's close among the steps that wait for the action's end (the others are commands 1-3).
constexpr int kDeferredClose = 0;
int GInstanceCount = 0;
std::function<void(QWidget*)> GAboutBox;
std::function<bool(QWidget*)> GChangePasswordDialog;

QString ApplicationTitle() {
    return platform::config::Value(QString::fromLatin1(platform::config::kApplicationTitle), QStringLiteral("Lumo"));
}

QPixmap DefaultUserPicture() {
    QPixmap picture(40, 40);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(QRectF(13, 5, 14, 14));
    p.drawChord(QRectF(5, 21, 30, 30), 0, 180 * 16);
    return picture;
}

} // namespace

QEvent::Type TLumoWindowMessage::EventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

int TMainForm::InstanceCount() { return GInstanceCount; }

QSize TMainForm::PreferredSize() { return {1180, 760}; }

QRect TMainForm::FitWindowRect(const QSize& wanted, const QRect& available, const QMargins& frame) {
    const QSize room = available.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    QRect outer(QPoint(0, 0), wanted.boundedTo(room).grownBy(frame));
    outer.moveCenter(available.center());
    // An odd leftover of the centring must not push the frame past the area's top or left.
    outer.moveTopLeft(QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
    return outer.marginsRemoved(frame);
}

void TMainForm::PlaceOnScreen(const QScreen* screen) {
    if (!screen)
        return;
    // Before the window is shown its frame is not known: leave room for a usual title bar.
    QMargins frame(4, 32, 4, 4);
    if (isVisible() && frameGeometry() != geometry())
        frame = QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    setGeometry(FitWindowRect(PreferredSize(), screen->availableGeometry(), frame));
}

void TMainForm::SetAboutBox(std::function<void(QWidget*)> show) { GAboutBox = std::move(show); }

void TMainForm::SetChangePasswordDialog(std::function<bool(QWidget*)> execute) {
    GChangePasswordDialog = std::move(execute);
}

TMainForm::TMainForm(QWidget* owner) : TBaseForm(owner) {
    ++GInstanceCount;
    // The start-up installs the locale before any widget exists; this form still sets it itself,
    // as inside a host it is the child of a widget made with the host's locale, and every widget
    // of the system is a child of it.
    InstallLumoLocale();
    setLocale(LumoLocale());
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ApplicationTitle());
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(PreferredSize());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTop = NewPanel(this, "pnlTop", QBoxLayout::LeftToRight, QMargins(16, 4, 16, 4));
    FTop->setFixedHeight(56);
    FillPanel(FTop, QColor(43, 87, 154), Qt::white);
    auto* titlePanel = NewPanel(FTop, "pnlAppTitle", QBoxLayout::LeftToRight);
    FAppTitle = NewPlainLabel(titlePanel, "lblAppTitle", ApplicationTitle());
    QFont titleFont = FAppTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    FAppTitle->setFont(titleFont);
    BoxLayoutOf(titlePanel)->addWidget(FAppTitle);
    BoxLayoutOf(FTop)->addWidget(titlePanel);
    BoxLayoutOf(FTop)->addStretch();
    FUserInfoPanel = NewPanel(FTop, "pnlUserInfo", QBoxLayout::LeftToRight);
    FUserInfo = NewPlainLabel(FUserInfoPanel, "lblUserInfo", QString());
    BoxLayoutOf(FUserInfoPanel)->addWidget(FUserInfo);
    FUserPic = NewPlainLabel(FUserInfoPanel, "imgUserPic", QString());
    FUserPic->setFixedSize(40, 40);
    FUserPic->setCursor(Qt::PointingHandCursor);
    FUserPic->installEventFilter(this);
    BoxLayoutOf(FUserInfoPanel)->addWidget(FUserPic);
    FDefaultPic = DefaultUserPicture();
    BoxLayoutOf(FTop)->addWidget(FUserInfoPanel);
    layout->addWidget(FTop);

    FClient = NewPanel(this, "pnlClient", QBoxLayout::TopToBottom);
    layout->addWidget(FClient, 1);
    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("advOfficeStatusBar"));
    FStatusBar->setSizeGripEnabled(false);
    FStatusBar->showMessage(ApplicationTitle());
    layout->addWidget(FStatusBar);

    FExit = NewAction(this, "acExit", QStringLiteral("退出系统"));
    FReLogin = NewAction(this, "acReLogin", QStringLiteral("重新登录"));
    FChangePassWord = NewAction(this, "actChangePassWord", QStringLiteral("修改密码"));
    FAbout = NewAction(this, "acAbout", QStringLiteral("关于"));
    FalMain = new QActionGroup(this);
    FalMain->setObjectName(QStringLiteral("alMain"));
    FalMain->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* action : {FExit, FReLogin, FChangePassWord, FAbout})
        FalMain->addAction(action);
    const QList<QPair<QAction*, int>> commands = {{FExit, 1}, {FReLogin, 2}, {FChangePassWord, 3}, {FAbout, 4}};
    for (const auto& [action, command] : commands) {
        LumoConnect(action, &QAction::triggered, this, [this, command = command] {
            FUserMenuPopup->hide();
            PostMessage(WM_LUMO_USERCOMMAND, command);
        });
    }

    FUserMenuPopup = NewPanel<QFrame>(this, "advUserMenuPopup", QBoxLayout::TopToBottom, QMargins(4, 4, 4, 4));
    FUserMenuPopup->setWindowFlags(Qt::Popup);
    FUserMenuPopup->setFrameShape(QFrame::StyledPanel);
    auto* menuPanel = NewPanel(FUserMenuPopup, "pnlUserMenu", QBoxLayout::TopToBottom);
    const QList<QPair<const char*, QAction*>> buttons = {
        {"btnReLogin", FReLogin}, {"btnChangePassWord", FChangePassWord}, {"btnAbout", FAbout}, {"btnExit", FExit}};
    for (const auto& [name, action] : buttons) {
        auto* button = new QPushButton(menuPanel);
        button->setObjectName(QString::fromLatin1(name));
        button->setFlat(true);
        LinkButtonToAction(button, action);
        BoxLayoutOf(menuPanel)->addWidget(button);
    }
    BoxLayoutOf(FUserMenuPopup)->addWidget(menuPanel);
    Ftmr = new QTimer(this);
    Ftmr->setObjectName(QStringLiteral("tmr"));
    Ftmr->setInterval(300);
    LumoConnect(Ftmr, &QTimer::timeout, this, &TMainForm::tmrTimer);

    // FormCreate
    RegisterFormService(this);
    FProgressNotifier = std::make_unique<TLumoProgressNotifier>();
    FProgressUpdateCount.storeRelaxed(0);
    FTestNetworkSpeedTimer = std::make_unique<TLumoThreadTimer>();
    FTestNetworkSpeedTimer->SetInterval(1000);
    FTestNetworkSpeedTimer->SetEnabled(false);
    FTestNetworkSpeedTimer->SetOnTimer([this](TLumoThreadTimer*) { TestNetworkSpeedTimerTimer(); });
    FDataManager = std::make_unique<TLumoDataQueryManager>();
    ResetUserDisplay();
    alMainUpdate();
    // A close sent while a frame's call held the thread reaches the window once the action's next
    // box blocks it, and Qt drops it there: it waits like any other.
    LumoWatchBlockedClose(this, [this] { Defer(kDeferredClose); });
}

TMainForm::~TMainForm() {
    // FormDestroy
    Ftmr->stop();
    // The frames may still reach the service while they go.
    delete FMainFrame.data();
    delete FLoginFrame.data();
    FProgressNotifier.reset();
    if (FindFormService() == this)
        RegisterFormService(nullptr);
    // Waits for a probe tick still running before its manager goes.
    FTestNetworkSpeedTimer.reset();
    FDataManager.reset();
    --GInstanceCount;
}

// On the probe timer's worker thread; the timer keeps an exception from leaving it. The session is
// the UI thread's: the worker takes the signed-in user and the access token its post carries from
// what the UI thread copied for it.
void TMainForm::TestNetworkSpeedTimerTimer() {
    QString domainName;
    int userId = 0;
    QString accessToken;
    {
        std::lock_guard guard(FProbeUserLock);
        domainName = FProbeDomainName;
        userId = FProbeUserId;
        accessToken = FProbeAccessToken;
    }
    const QList<TLumoNetSpeedInfo> speeds = LumoMeasureNetSpeeds(domainName, userId);
    if (speeds.isEmpty())
        return;
    FDataManager->PostNetSpeed(speeds, accessToken);
    FTestNetworkSpeedTimer->SetEnabled(false);
}

void TMainForm::TakeProbeUser() {
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    std::lock_guard guard(FProbeUserLock);
    FProbeDomainName = session->DomainName();
    FProbeUserId = session->UserId();
    FProbeAccessToken = session->AccessToken();
}

void TMainForm::PostMessage(int msg, qintptr wParam) {
    QCoreApplication::postEvent(this, new TLumoWindowMessage(msg, wParam));
}

// ---- frame service --------------------------------------------------------------------------

int TMainForm::ShowModalFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context) {
    ++FModalDepth;
    int result = mrCancel;
    try {
        result = TModalFrame::Execute(FClient, frameClass, title, context);
    } catch (...) {
        --FModalDepth;
        throw;
    }
    if (--FModalDepth == 0)
        ResumeDeferred();
    return result;
}

void TMainForm::LeaveModalFrame(TBaseFrame* frame, int result) { TModalFrame::Leave(frame, result); }

void TMainForm::EnterDetailFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context) {
    if (FMainFrame)
        FMainFrame->EnterDetailFrame(frameClass, title, context);
    else if (context && context->FreeOnRelease())
        delete context;
}

void TMainForm::NotifyEvent(QObject* sender, int event, int message) {
    if (FMainFrame)
        FMainFrame->NotifyEvent(sender, event, message);
}

void TMainForm::BeginProgress(const QString& message) {
    if (FProgressUpdateCount.fetchAndAddOrdered(1) + 1 == 1)
        FProgressNotifier->Active(ApplicationTitle(), message);
}

void TMainForm::EndProgress() {
    if (FProgressUpdateCount.fetchAndAddOrdered(-1) - 1 != 0)
        return;
    FProgressNotifier->Abort();
    ResumeDeferred();
}

// ---- start-up -------------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
    TBaseForm::showEvent(event);
    // A host may show its window again; the user signs in once per form.
    if (FStartCount > 0)
        return;
    ++FStartCount;
    TLumoHandlerScope scope;
    try {
        FormShow();
    } catch (const std::exception& e) {
        HandleApplicationException(e);
    }
}

void TMainForm::FormShow() {
    if (WId handle = window()->internalWinId())
        FProgressNotifier->SetMainHandle(quintptr(handle));
    LoadBackImage();
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    if (!session->PlatFormToken().isEmpty()) {
        try {
            QString userCode;
            if (CheckPlatformToken(session->PlatFormToken(), userCode))
                LumoUserManagerNew::TLumoUserManager::Instance()->LoginEx(userCode);
        } catch (const std::exception& e) {
            LumoPromptUtils::ShowInfo(ExceptionMessage(e));
        }
    }
    if (!session->SessionId().isEmpty()) {
        try {
            LumoUserManagerNew::TLumoUserManager::Instance()->LoginBySessionId(session->SessionId());
        } catch (const std::exception&) {
            LumoPromptUtils::ShowInfo(QStringLiteral("邮件已过期，请重新登陆"));
        }
    }
    TakeProbeUser();
    if (session->UserLoginType() != ultNone) {
        ShowMainFrame();
        ShowUser();
        try {
            // One unit, as the login frame stores its sign-in: another program signing in at the
            // same time never leaves its time beside this token.
            session->SaveUserTokenAndCreateTime(session->AccessToken(), SystemTickCount());
        } catch (const std::exception& e) {
            TraceEvent(e, QStringLiteral("MF.SAVE"));
        }
    } else {
        ResetUserDisplay();
        ShowLoginFrame();
    }
}

void TMainForm::LoadBackImage() {
    const QString folder = QFileInfo(GetPlainModuleFileName()).absolutePath();
    for (const QString& ext : ImageFileExts()) {
        QImage picture;
        if (LoadGraphicFromFile(folder + QStringLiteral("/Back") + ext, picture)) {
            FBackImage = QPixmap::fromImage(picture);
            update();
            return;
        }
    }
    // The picture built into the program; should it fail to load, the empty picture paints sky blue.
    QImage picture;
    FBackImage = LoadGraphicFromFile(QStringLiteral(":/TVX/BACK"), picture) ? QPixmap::fromImage(picture) : QPixmap();
    update();
}

bool TMainForm::CheckPlatformToken(const QString& token, QString& userCode) {
    userCode.clear();
    // The time-outs and bounds of every other call.
    platform::THttpRequest request;
    request.Method = "GET";
    const QString resource =
        QStringLiteral("/qoz/tarvex/server/logincheck?token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
    request.Url = TLumoRestClient::BuildUrl(LumoServerEndpoints::SignOnServer(),
                                            quint16(LumoServerEndpoints::SignOnPort()), resource);
    const platform::THttpResponse reply = platform::THttpClient::Send(request);
    // Only a 200 reply can confirm the token: an error page of the sign-on server or of a proxy
    // in front of it is a refused check, whatever its body says.
    if (reply.Status != 200)
        return false;
    return ParseSignOnReply(reply.Body, userCode);
}

// ---- frames ---------------------------------------------------------------------------------

void TMainForm::ShowMainFrame() {
    FMainFrame = CreateFrame<TMainFrame>(FClient);
    FClient->layout()->addWidget(FMainFrame);
    FMainFrame->show();
    alMainUpdate();
    FMainFrame->UpdateUI();
}

void TMainForm::ShowLoginFrame() {
    FLoginFrame = CreateFrame<TLoginFrame>(this);
    FLoginFrame->setGeometry(rect());
    FLoginFrame->raise();
    FLoginFrame->OnNotify = [this](TLoginFrame*, TLumoLoginResult result) { PostMessage(WM_LUMO_LOGINRESULT, result); };
    FLoginFrame->show();
    FLoginFrame->UpdateUI();
}

void TMainForm::FreeLoginFrame() { delete FLoginFrame.data(); }

void TMainForm::FreeMainFrame() {
    delete FMainFrame.data();
    alMainUpdate();
}

void TMainForm::ShowUser() {
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    LumoSetShownText(FUserInfo, QStringLiteral("您好，%1，欢迎使用").arg(session->UserName()));
    if (!LoadImageFromBase64(session->UserThumbnailPhoto(), FUserPic))
        FUserPic->setPixmap(FDefaultPic);
    FUserInfoPanel->layout()->activate();
}

void TMainForm::ResetUserDisplay() {
    FUserInfo->setText(QStringLiteral("您好，欢迎您使用 Lumo 系统"));
    FUserPic->setPixmap(FDefaultPic);
}

void TMainForm::alMainUpdate() { FReLogin->setEnabled(!FMainFrame.isNull()); }

// ---- messages -------------------------------------------------------------------------------

void TMainForm::customEvent(QEvent* event) {
    if (event->type() != TLumoWindowMessage::EventType()) {
        TBaseForm::customEvent(event);
        return;
    }
    const auto* message = static_cast<TLumoWindowMessage*>(event);
    const bool freesFrames = message->Msg == WM_LUMO_USERCOMMAND && message->WParam >= 1 && message->WParam <= 3;
    if (freesFrames && (ActionRunning() || !FDeferred.isEmpty())) {
        Defer(int(message->WParam));
        return;
    }
    TLumoHandlerScope scope;
    try {
        if (message->Msg == WM_LUMO_LOGINRESULT)
            LoginResult(int(message->WParam & 0xFF));
        else if (message->Msg == WM_LUMO_USERCOMMAND)
            UserCommand(int(message->WParam));
    } catch (const std::exception& e) {
        HandleApplicationException(e);
    }
}

void TMainForm::LoginResult(int result) {
    // An outcome belongs to the login frame that is shown; a second one that was posted before
    // the first arrived must not build a second main frame or leave a signed-in user's program.
    if (!FLoginFrame)
        return;
    switch (result) {
    case glsSuccess:
        TakeProbeUser();
        FreeLoginFrame();
        ShowMainFrame();
        ShowUser();
        break;
    case glsFailure:
    case glsCancel:
        FreeLoginFrame();
        LeaveProgram();
        break;
    default:
        break;
    }
}

void TMainForm::UserCommand(int command) {
    switch (command) {
    case 1:
        if (LumoPromptUtils::ShowConfirm(QStringLiteral("您确认要退出当前应用程序么？")) != IDYES)
            return;
        if (FMainFrame && !FMainFrame->CloseQuery())
            return;
        FreeMainFrame();
        LeaveProgram();
        break;
    case 2:
        if (LumoPromptUtils::ShowConfirm(QStringLiteral("您确认要注销当前用户么？")) != IDYES)
            return;
        ReLogin();
        break;
    case 3:
        if (TLumoSessionManager::Instance()->UserType() == utDomainUser) {
            if (LumoPromptUtils::ShowConfirm(QStringLiteral("当前操作会修改OA系统的密码，您确定继续吗？")) == IDYES)
                OpenWebPage(LumoServerEndpoints::ChangePasswordUrl());
        } else if (GChangePasswordDialog && GChangePasswordDialog(this)) {
            LumoPromptUtils::ShowInfo(QStringLiteral("成功修改密码！请重新登录系统！"));
            ReLogin();
        }
        break;
    case 4:
        if (GAboutBox)
            GAboutBox(this);
        else
            LumoPromptUtils::ShowInfo(ApplicationTitle() + QStringLiteral(" ") +
                                      QCoreApplication::applicationVersion());
        break;
    default:
        break;
    }
}

void TMainForm::ReLogin() {
    if (FMainFrame && !FMainFrame->CloseQuery())
        return;
    FreeMainFrame();
    ResetUserDisplay();
    ShowLoginFrame();
}

void TMainForm::LeaveProgram() {
    FLeaving = true;
    if (FIsMainModule) {
        hide();
        QCoreApplication::quit();
    } else {
        close();
    }
}

// ---- window ---------------------------------------------------------------------------------

bool TMainForm::ActionRunning() const {
    return FModalDepth > 0 || FProgressUpdateCount.loadRelaxed() > 0 || LumoHandlersRunning();
}

void TMainForm::Defer(int step) {
    // A second close asked for while the first waits is the same close.
    if (step != kDeferredClose || !FDeferred.contains(kDeferredClose))
        FDeferred << step;
    ResumeDeferred();
}

// Asks for the next waiting step to run from the event loop: after the handlers that run now, or
// as soon as the loop is reached. The end of an overlay or of the busy indicator asks again.
void TMainForm::ResumeDeferred() {
    if (FDeferred.isEmpty() || FDeferredResumeAsked)
        return;
    FDeferredResumeAsked = true;
    const auto resume = [this] {
        FDeferredResumeAsked = false;
        RunDeferred();
    };
    if (LumoHandlersRunning())
        LumoAfterHandlers(this, resume);
    else
        QMetaObject::invokeMethod(this, resume, Qt::QueuedConnection);
}

void TMainForm::RunDeferred() {
    if (FDeferred.isEmpty())
        return;
    // Reached from a loop inside the action (a box, the overlay, a nested call): wait on.
    if (ActionRunning()) {
        if (LumoHandlersRunning())
            ResumeDeferred();
        return;
    }
    const int step = FDeferred.takeFirst();
    {
        // What the step asks (its boxes, the close query) runs as an action of its own.
        TLumoHandlerScope scope;
        if (step == kDeferredClose) {
            FRunningDeferredClose = true;
            close();
            FRunningDeferredClose = false;
        } else {
            try {
                UserCommand(step);
            } catch (const std::exception& e) {
                HandleApplicationException(e);
            }
        }
    }
    ResumeDeferred();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FLeaving) {
        // The close query frees the tabs: a frame whose action still runs (its server call, a box
        // or the overlay it opened) must not go under it. The close acts once the action ends,
        // after what was asked before it.
        if (!FRunningDeferredClose && (ActionRunning() || !FDeferred.isEmpty())) {
            Defer(kDeferredClose);
            event->ignore();
            return;
        }
        TLumoHandlerScope scope;
        if (FMainFrame && !FMainFrame->CloseQuery()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void TMainForm::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter canvas(this);
    TileDrawBitmap(FBackImage, canvas, rect());
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    TBaseForm::resizeEvent(event);
    if (FLoginFrame)
        FLoginFrame->setGeometry(rect());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FUserPic && event->type() == QEvent::Enter)
        ShowUserMenu();
    return TBaseForm::eventFilter(watched, event);
}

void TMainForm::ShowUserMenu() {
    FUserMenuPopup->adjustSize();
    const QPoint below = FUserPic->mapToGlobal(QPoint(FUserPic->width() / 2, FUserPic->height()));
    FUserMenuPopup->move(below.x() - FUserMenuPopup->width(), below.y());
    FUserMenuPopup->show();
    Ftmr->start();
}

void TMainForm::tmrTimer() {
    Ftmr->stop();
    if (!FUserMenuPopup->isVisible())
        return;
    const QRect area =
        FUserMenuPopup->frameGeometry().united(QRect(FUserPic->mapToGlobal(QPoint(0, 0)), FUserPic->size()));
    if (!area.adjusted(-8, -8, 8, 8).contains(QCursor::pos())) {
        FUserMenuPopup->hide();
        return;
    }
    Ftmr->start();
}
