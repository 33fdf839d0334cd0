#pragma once

#include "shell/frames/BaseFram.h"

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLumoFormKeyHook;
class TLumoShadowBox;

enum TLumoLoginResult { glsSuccess, glsFailure, glsCancel };

class TLoginFrame;
using TLumoLoginNotifyEvent = std::function<void(TLoginFrame* Sender, TLumoLoginResult AResult)>;

// The sign-in screen: user name and password, signs in by password, remembers the user's data
// and reports the outcome through OnNotify. The third failure in a row ends with glsFailure.
class TLoginFrame : public TBaseFrame {
    Q_OBJECT

public:
    TLumoLoginNotifyEvent OnNotify;

    int TryCount() const { return FTryCount; }
    QLineEdit* edtUserName() const { return FUserName; }
    QLineEdit* edtPassWord() const { return FPassWord; }
    QCheckBox* cbAutoLogin() const { return FAutoLogin; }
    QAction* acOk() const { return FOk; }
    QAction* acCancel() const { return FCancel; }
    QAction* acReset() const { return FReset; }
    QAction* actChangePwd() const { return FChangePwd; }
    QWidget* pnlClient() const { return FClient; }

    // One attempt waits TryCount x this many milliseconds first (1000; tests shorten it).
    static int RetryDelayUnitMs();
    static void SetRetryDelayUnitMs(int value);

    void acOkExecute();
    void acCancelExecute();
    void acResetExecute();

protected:
    TLoginFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void InitUI() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void alMainUpdate();
    void Notify(TLumoLoginResult result);
    void FormKeyPress(QChar key);
    void Wait(int ms);

    int FTryCount = 0;
    bool FBusy = false;
    QWidget* FClient;
    QLabel* FWelcome;
    QLineEdit* FUserName;
    QLineEdit* FPassWord;
    QCheckBox* FAutoLogin;
    QPushButton* FLogin;
    QAction* FOk;
    QAction* FCancel;
    QAction* FReset;
    QAction* FChangePwd;
    TLumoFormKeyHook* FKeyHook = nullptr;
    TLumoShadowBox* FShadow = nullptr;
};

// Centres the edit's text vertically.
void SetEditVertCenter(QLineEdit* edit);
