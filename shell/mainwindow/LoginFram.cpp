/*
 * Builds the sign-in screen and runs sign-in attempts. The constructor creates the widgets and
 * actions, and InitUI fills them from the last saved user data. The login button and the Enter key
 * both go through FOk to acOkExecute, which waits, calls Login and passes the outcome to Notify.
 * FBusy blocks a second attempt while one runs, and FTryCount sets both the wait before an attempt
 * and the point at which failure is reported. A failed Login arrives as an exception, so the code
 * after the first try block runs just for a signed-in user.
 */
#include "shell/mainwindow/LoginFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/client/LumoServerEndpoints.h"
#include "core/transport/user/LumoUserManagerNew.h"
#include "core/vocabulary/LumoUtils.h"
#include "shell/controls/LumoActionLink.h"
#include "shell/controls/LumoDialogUtils.h"
#include "shell/frames/LumoConnect.h"
#include "shell/mainwindow/LumoFormKeyHook.h"
#include "shell/mainwindow/LumoShadowBox.h"
#include "shell/mainwindow/LumoSystemTicks.h"
#include "shell/mainwindow/LumoWebPage.h"
#include "shell/mainwindow/LumoWidgetUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
int GRetryDelayUnitMs = 1000;

// The small padlock beside the password links.
QPixmap LockPicture() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(61, 109, 177), 2));
    // Angles are in sixteenths of a degree, so this is the upper half of the ellipse. Its ends lie
    // at y = 1 + 9 / 2 = 5.5, where the two straight sides begin; those run to y = 8, under the
    // body that starts at 7, so no gap shows.
    p.drawArc(QRectF(4, 1, 8, 9), 0, 180 * 16);
    p.drawLine(QPointF(4, 5.5), QPointF(4, 8));
    p.drawLine(QPointF(12, 5.5), QPointF(12, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(61, 109, 177));
    p.drawRoundedRect(QRectF(2, 7, 12, 8), 2, 2);
    return picture;
}

} // namespace

int TLoginFrame::RetryDelayUnitMs() { return GRetryDelayUnitMs; }

// The value is shared by all login frames of the process. With 0 or less, Wait returns at once and
// attempts follow without a pause.
void TLoginFrame::SetRetryDelayUnitMs(int value) { GRetryDelayUnitMs = value; }

// Just the vertical bits are replaced; a left, right or centred setting is kept.
void SetEditVertCenter(QLineEdit* edit) {
    // The line edit centres its text itself; keep it so when the edit is taller than its font.
    edit->setAlignment((edit->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

TLoginFrame::TLoginFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    setObjectName(QStringLiteral("LoginFrame"));
    FillPanel(this, QColor(214, 228, 245));
    FClient = NewPanel<QFrame>(this, "pnlClient", QBoxLayout::TopToBottom, QMargins(0, 0, 0, 16));
    // resizeEvent positions the panel by this size, outside any stretching by the window.
    FClient->setFixedSize(440, 300);
    FillPanel(FClient, Qt::white);
    QBoxLayout* outer = BoxLayoutOf(FClient);
    auto* welcomePanel = NewPanel<QFrame>(FClient, "pnlWelcome", QBoxLayout::TopToBottom, QMargins(9, 9, 9, 9));
    FillPanel(welcomePanel, QColor(61, 109, 177), Qt::white);
    QBoxLayout* welcomeLayout = BoxLayoutOf(welcomePanel);
    FWelcome = NewPlainLabel(welcomePanel, "lblWelcome", QStringLiteral("欢迎使用 Lumo 系统"));
    QFont welcomeFont = FWelcome->font();
    welcomeFont.setPointSize(welcomeFont.pointSize() + 5);
    welcomeFont.setBold(true);
    FWelcome->setFont(welcomeFont);
    welcomeLayout->addWidget(FWelcome);
    outer->addWidget(welcomePanel);

    auto* form = new QGridLayout();
    form->setContentsMargins(40, 12, 40, 0);
    form->setVerticalSpacing(10);
    auto* login = NewPlainLabel(FClient, "lblLogin", QStringLiteral("用户登录"));
    QFont loginFont = login->font();
    loginFont.setBold(true);
    login->setFont(loginFont);
    form->addWidget(login, 0, 0, 1, 2);
    form->addWidget(NewPlainLabel(FClient, "imgUserName", QStringLiteral("用户名")), 1, 0);
    FUserName = new QLineEdit(FClient);
    FUserName->setObjectName(QStringLiteral("edtUserName"));
    FUserName->setMinimumHeight(28);
    form->addWidget(FUserName, 1, 1);
    form->addWidget(NewPlainLabel(FClient, "imgPassWord", QStringLiteral("密　码")), 2, 0);
    FPassWord = new QLineEdit(FClient);
    FPassWord->setObjectName(QStringLiteral("edtPassWord"));
    FPassWord->setMinimumHeight(28);
    // A real password field: masked, not copied out, and marked so diagnostics never show it.
    FPassWord->setEchoMode(QLineEdit::Password);
    FPassWord->setProperty("LumoSecret", true);
    form->addWidget(FPassWord, 2, 1);
    FAutoLogin = new QCheckBox(QStringLiteral("记住密码"), FClient);
    FAutoLogin->setObjectName(QStringLiteral("cbAutoLogin"));
    form->addWidget(FAutoLogin, 3, 1);
    outer->addLayout(form);
    outer->addStretch();

    // The actions must exist before the buttons below are linked to them and before the first
    // alMainUpdate, which uses FOk.
    FOk = NewAction(this, "acOk", QStringLiteral("登录"));
    FCancel = NewAction(this, "acCancel", QStringLiteral("取消"));
    FReset = NewAction(this, "acReset", QStringLiteral("忘记密码"));
    FChangePwd = NewAction(this, "actChangePwd", QStringLiteral("修改密码"));
    LumoConnect(FOk, &QAction::triggered, this, [this] { acOkExecute(); });
    LumoConnect(FCancel, &QAction::triggered, this, [this] { acCancelExecute(); });
    LumoConnect(FReset, &QAction::triggered, this, [this] { acResetExecute(); });
    // Both password links run the same handler and so open the same page.
    LumoConnect(FChangePwd, &QAction::triggered, this, [this] { acResetExecute(); });

    auto* actionPanel = NewPanel(FClient, "pnlAction", QBoxLayout::LeftToRight, QMargins(40, 0, 40, 0));
    QBoxLayout* actions = BoxLayoutOf(actionPanel);
    auto* lock = NewPlainLabel(actionPanel, "lmgLock", QString());
    lock->setPixmap(LockPicture());
    actions->addWidget(lock);
    for (QAction* link : {FReset, FChangePwd}) {
        auto* button = new QPushButton(actionPanel);
        button->setObjectName(QStringLiteral("btn") + link->objectName());
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        LinkButtonToAction(button, link);
        actions->addWidget(button);
    }
    actions->addStretch();
    FLogin = new QPushButton(actionPanel);
    FLogin->setObjectName(QStringLiteral("btnLogin"));
    FLogin->setMinimumSize(96, 30);
    LinkButtonToAction(FLogin, FOk);
    actions->addWidget(FLogin);
    outer->addWidget(actionPanel);

    LumoConnect(FUserName, &QLineEdit::textChanged, this, [this] { alMainUpdate(); });
    LumoConnect(FPassWord, &QLineEdit::textChanged, this, [this] { alMainUpdate(); });
    // No textChanged has arrived yet, so this call sets the starting state: with both edits empty,
    // FOk is disabled.
    alMainUpdate();
}

void TLoginFrame::DoCreate() {
    TBaseFrame::DoCreate();
    FTryCount = 0;
}

void TLoginFrame::InitUI() {
    TBaseFrame::InitUI();
    FKeyHook = new TLumoFormKeyHook(this, [this](QChar key) { FormKeyPress(key); });
    FShadow = new TLumoShadowBox(this);
    FShadow->SetDrawAlpha(100);
    FShadow->SetControl(FClient);
    SetEditVertCenter(FUserName);
    SetEditVertCenter(FPassWord);
    QString userName;
    QString password;
    bool autoLogin = false;
    // Saved data only fills the fields; setText runs alMainUpdate, which may enable FOk, but no
    // sign-in starts from here.
    if (TLumoSessionManager::Instance()->LoadLastUserInfo(userName, password, autoLogin)) {
        FUserName->setText(userName);
        FPassWord->setText(password);
        FAutoLogin->setChecked(autoLogin);
        FUserName->setFocus();
    } else {
        // USER is taken if it is set, else USERNAME, else the field stays empty. As the name is
        // already proposed, the focus goes to the password.
        FUserName->setText(qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME")));
        FPassWord->clear();
        FPassWord->setFocus();
    }
}

void TLoginFrame::resizeEvent(QResizeEvent* event) {
    TBaseFrame::resizeEvent(event);
    // In a 1000 x 700 frame the 440 x 300 panel goes to (280, 200). In a frame narrower than the
    // panel the offset turns negative and both sides are cut alike.
    FClient->move((width() - FClient->width()) / 2, (height() - FClient->height()) / 2);
    update();
}

// Must run after each change of FBusy as well as of the texts, since nothing else updates FOk. It
// tests the untrimmed text, so blanks alone enable the action and acOkExecute then turns them down
// with a message.
void TLoginFrame::alMainUpdate() {
    FOk->setEnabled(!FBusy && !FUserName->text().isEmpty() && !FPassWord->text().isEmpty());
}

// 13 is Enter and 27 is Escape. Enter does nothing while FOk is disabled, whether for an empty
// field or a running attempt.
void TLoginFrame::FormKeyPress(QChar key) {
    if (key == QChar(13) && FOk->isEnabled())
        FOk->trigger();
    else if (key == QChar(27))
        FCancel->trigger();
}

void TLoginFrame::Notify(TLumoLoginResult result) {
    // The handler is optional, and calling an empty std::function would throw.
    if (OnNotify)
        OnNotify(this, result);
}

void TLoginFrame::Wait(int ms) {
    if (ms <= 0)
        return;
    // The window keeps painting while it waits; the user's input waits too. A precise timer and
    // the clock decide the end: a coarse timer may fire up to 5 % early on waits of 2 s and more.
    QElapsedTimer clock;
    clock.start();
    // An early wake-up just starts another round for the rest: of 2000 ms with a wake-up at 1900,
    // the next timer gets 100.
    while (clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        LumoConnect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(ms - clock.elapsed()));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void TLoginFrame::acOkExecute() {
    // Wait runs a nested event loop, so other code can get here during an attempt; without this
    // test a second Login could start inside the first.
    if (FBusy)
        return;
    // Trimming serves the test alone; Login and SaveLastSignIn get the text as typed.
    if (FUserName->text().trimmed().isEmpty()) {
        LumoDialogUtils::ShowWarningBox(QStringLiteral("请输入合法的用户名"));
        FUserName->setFocus();
        return;
    }
    if (FPassWord->text().trimmed().isEmpty()) {
        LumoDialogUtils::ShowWarningBox(QStringLiteral("请输入合法的密码"));
        FPassWord->setFocus();
        return;
    }
    FBusy = true;
    alMainUpdate();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The wait grows with the failures in a row: at the default unit none before the first
        // attempt, 1000 ms before the second, 2000 ms before the third.
        Wait(FTryCount * GRetryDelayUnitMs);
        LumoUserManagerNew::TLumoUserManager::Instance()->Login(FUserName->text(), FPassWord->text());
        FTryCount = 0;
    } catch (const std::exception& e) {
        // Override cursors form a stack, so each one set needs its own restore. It goes before the
        // message box, which would otherwise show the wait cursor.
        QApplication::restoreOverrideCursor();
        FBusy = false;
        alMainUpdate();
        ++FTryCount;
        // The first two failures show the error's own text; the third and later ones show the
        // fixed text and notify glsFailure. The count is not reset here, so a fourth attempt waits
        // 3000 ms and, if it fails, notifies again.
        if (FTryCount < 3) {
            LumoDialogUtils::ShowWarningBox(ExceptionMessage(e));
        } else {
            LumoDialogUtils::ShowWarningBox(QStringLiteral("您输入密码错误次数过多，请稍后再试！"));
            Notify(glsFailure);
        }
        return;
    }
    // The user is signed in; remembering the data is a convenience, and a store that cannot be
    // written must not turn a correct password into a failed attempt. Its message is shown all
    // the same (a protection key that cannot be used, a folder where the settings file belongs,
    // a settings folder that refuses writing), so the user knows the data was not remembered.
    TLumoSessionManager* session = TLumoSessionManager::Instance();
    try {
        session->SaveLastSignIn(FUserName->text(), FPassWord->text(), FAutoLogin->isChecked(), session->AccessToken(),
                                SystemTickCount());
    } catch (const std::exception& e) {
        TraceEvent(e, QStringLiteral("LF.SAVE"));
        QApplication::restoreOverrideCursor();
        LumoDialogUtils::ShowWarningBox(ExceptionMessage(e));
        // Set again so that the restore below, shared with the path without an error, finds a
        // cursor to take off.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    FBusy = false;
    alMainUpdate();
    // Comes last, when the cursor, FBusy and FOk are back to normal, so the handler finds the
    // frame idle.
    Notify(glsSuccess);
}

void TLoginFrame::acCancelExecute() { Notify(glsCancel); }

void TLoginFrame::acResetExecute() { OpenWebPage(LumoServerEndpoints::ChangePasswordUrl()); }
