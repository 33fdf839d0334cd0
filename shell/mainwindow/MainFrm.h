#pragma once

#include "shell/frames/LumoFormService.h"
#include "shell/mainwindow/BaseFrm.h"
#include "shell/mainwindow/LoginFram.h"
#include "shell/mainwindow/MainFram.h"

#include <QAtomicInt>
#include <QEvent>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QPushButton;
class QScreen;
class QStatusBar;
class TLumoDataQueryManager;
class TLumoProgressNotifier;
class TLumoThreadTimer;

// Window messages the main form posts to itself; the argument travels in WParam.
inline constexpr int WM_LUMO_USERCOMMAND = 2025; // 1 exit, 2 sign in again, 3 change password, 4 About box
inline constexpr int WM_LUMO_LOGINRESULT = 2026; // TLumoLoginResult

class TLumoWindowMessage : public QEvent {
public:
    TLumoWindowMessage(int msg, qintptr wParam) : QEvent(EventType()), Msg(msg), WParam(wParam) {}
    static QEvent::Type EventType();
    const int Msg;
    const qintptr WParam;
};

// The main window in both settings: signs the user in (the host's single sign-on token, the
// host's session id, or the login frame), then hosts the main frame, shows the signed-in user
// with a user menu, and is the frame service every frame reaches the window through.
class TMainForm : public TBaseForm, public ILumoFormService {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // True: leaving the program ends the application; otherwise it only closes this form.
    bool IsMainModule() const { return FIsMainModule; }
    void SetIsMainModule(bool value) { FIsMainModule = value; }

    int ShowModalFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context) override;
    void LeaveModalFrame(TBaseFrame* frame, int result) override;
    void EnterDetailFrame(const TBaseFrameClass& frameClass, const QString& title, TBaseFrameContext* context) override;
    void NotifyEvent(QObject* sender, int event, int message) override;
    void BeginProgress(const QString& message) override;
    void EndProgress() override;
    using ILumoFormService::EnterDetailFrame;
    using ILumoFormService::ShowModalFrame;

    void PostMessage(int msg, qintptr wParam);

    // The single sign-on check: GET "/qoz/tarvex/server/logincheck?token=..." on the sign-on
    // server; True when the JSON reply has "status" "success" and a non-empty "usercode".
    static bool CheckPlatformToken(const QString& token, QString& userCode);

    TLoginFrame* LoginFrame() const { return FLoginFrame; }
    TMainFrame* MainFrame() const { return FMainFrame; }
    QLabel* lblUserInfo() const { return FUserInfo; }
    QLabel* imgUserPic() const { return FUserPic; }
    QWidget* pnlClient() const { return FClient; }
    QAction* acExit() const { return FExit; }
    QAction* acReLogin() const { return FReLogin; }
    QAction* actChangePassWord() const { return FChangePassWord; }
    QAction* acAbout() const { return FAbout; }
    QFrame* advUserMenuPopup() const { return FUserMenuPopup; }
    TLumoProgressNotifier* ProgressNotifier() const { return FProgressNotifier.get(); }
    // The network probe's timer: 1000 ms, disabled; nothing in the program enables it.
    TLumoThreadTimer* TestNetworkSpeedTimer() const { return FTestNetworkSpeedTimer.get(); }
    const QPixmap& BackImage() const { return FBackImage; }
    int ModalDepth() const { return FModalDepth; }
    // How many times the start-up sequence has run (once per form).
    int StartCount() const { return FStartCount; }
    static int InstanceCount();

    // The size the form asks for: kept where it fits the screen's available area, otherwise the
    // whole available area. Gives the form's own rectangle (without the window frame `frame`) so
    // that the frame lies wholly inside `available`, centred there.
    static QSize PreferredSize();
    static QRect FitWindowRect(const QSize& wanted, const QRect& available, const QMargins& frame);
    // Sizes the stand-alone form for `screen` as FitWindowRect does and centres it there.
    void PlaceOnScreen(const QScreen* screen);

    // The About box and the change-password dialog of normal users come from their own units;
    // they register here. The dialog answers True when the password was changed.
    static void SetAboutBox(std::function<void(QWidget* owner)> show);
    static void SetChangePasswordDialog(std::function<bool(QWidget* owner)> execute);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void LoadBackImage();
    void ShowMainFrame();
    void ShowLoginFrame();
    void FreeLoginFrame();
    void FreeMainFrame();
    void ShowUser();
    void ResetUserDisplay();
    void LoginResult(int result);
    void UserCommand(int command);
    void ReLogin();
    void LeaveProgram();
    // What frees frames (the commands 1 to 3, a close of the window) waits for the end of the frame
    // action that runs: its server calls, its boxes, its overlays. Then each runs once, in the
    // order asked.
    bool ActionRunning() const;
    void Defer(int step);
    void ResumeDeferred();
    void RunDeferred();
    void ShowUserMenu();
    void tmrTimer();
    void TestNetworkSpeedTimerTimer();
    // Copies who is signed in, and the access token, for the probe; on the UI thread, whenever a
    // sign-in was taken in.
    void TakeProbeUser();
    void alMainUpdate();

    QPixmap FBackImage;
    QPointer<TLoginFrame> FLoginFrame;
    QPointer<TMainFrame> FMainFrame;
    std::unique_ptr<TLumoProgressNotifier> FProgressNotifier;
    QAtomicInt FProgressUpdateCount;
    // The dormant network probe: when its timer is enabled, each tick (on the timer's worker)
    // measures the speed services and posts what it measured through FDataManager, then stops.
    std::unique_ptr<TLumoDataQueryManager> FDataManager;
    std::unique_ptr<TLumoThreadTimer> FTestNetworkSpeedTimer;
    // The signed-in user the probe reports and the token its post carries, copied from the
    // session on the UI thread (the session itself is never read on the probe's worker).
    std::mutex FProbeUserLock;
    QString FProbeDomainName;
    int FProbeUserId = 0;
    QString FProbeAccessToken;
    bool FIsMainModule = false;
    int FStartCount = 0;
    int FModalDepth = 0;
    // The steps waiting for the action's end: a user command 1 to 3, or kDeferredClose.
    QList<int> FDeferred;
    bool FDeferredResumeAsked = false;
    bool FRunningDeferredClose = false;
    bool FLeaving = false;

    QWidget* FTop;
    QLabel* FAppTitle;
    QWidget* FUserInfoPanel;
    QLabel* FUserInfo;
    QLabel* FUserPic;
    QPixmap FDefaultPic;
    QFrame* FUserMenuPopup;
    QWidget* FClient;
    QStatusBar* FStatusBar;
    QAction* FExit;
    QAction* FReLogin;
    QAction* FChangePassWord;
    QAction* FAbout;
    QTimer* Ftmr;
    QActionGroup* FalMain;
};
