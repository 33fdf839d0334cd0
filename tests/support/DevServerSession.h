#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseFram.h"
#include "shell/frames/LumoLocalFormService.h"
#include "tools/devserver/LumoDevServer.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

// The development server with its sample data on ports chosen at run time, the client's current
// API and sign-on server pointed at it for as long as the session lives, as scripts/run serves
// it to a person at the client.
class TDevServerSession {
public:
    // AStoreFile: the server keeps its store in that file (--db FILE), else in memory.
    explicit TDevServerSession(const QString& AStoreFile = {});
    ~TDevServerSession();

    TLumoDevServer& Server() const { return *FServer; }
    // "http://127.0.0.1:<port>" of the server's older API, the session's LastServer.
    QString OlderApiUrl() const;
    // Signs AUser in with the sample password "demo123" as the login window does, and points the
    // older API's managers at the server.
    void SignIn(const QString& AUser) const;
    // Stops the server and starts it again on the same store, on new ports, as a person restarts
    // it: whoever was signed in signs in again.
    void Restart();

private:
    QString FStoreFile;
    std::unique_ptr<TLumoDevServer> FServer;
};

// The session with a host widget and the local form service the frames under test open in, as
// the devserver frame tests share them, signed in as ASignedIn unless that is empty; torn down
// before the server stops.
class TDevServerFrames : public TDevServerSession {
public:
    explicit TDevServerFrames(const QString& ASignedIn = {}, const QString& AStoreFile = {});
    ~TDevServerFrames();

    QWidget* Host() const { return FHost.get(); }
    TLumoLocalFormService* Service() const { return FService.get(); }
    // A frame of the kind on the host, set up as the main window shows it.
    template <class TFrame> std::unique_ptr<TFrame> Open(TBaseFrameContext* AContext = nullptr) const {
        std::unique_ptr<TFrame> frame(CreateFrame<TFrame>(FHost.get(), AContext));
        frame->UpdateUI();
        return frame;
    }
    // The filed form AApplyId opened in AMode at approval step AApprovalNum, as the form lists
    // open it.
    template <class TFrame, class TContext>
    std::unique_ptr<TFrame> OpenForm(const QString& AApplyId, TLumoApplyMode AMode, int AApprovalNum) const {
        auto* context = new TContext(AApplyId, AMode, AApprovalNum, aemRemain);
        context->SetFreeOnRelease(true);
        return Open<TFrame>(context);
    }

private:
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;
};

// The sample users' ids, as the data file numbers them.
namespace SampleUser {
constexpr int Demo = 1001;
constexpr int NoRights = 1002;
constexpr int ZhangSan = 1003; // applicant
constexpr int LiSi = 1004;     // department manager
constexpr int ZhaoLiu = 1006;  // manufacturing manager
constexpr int SunQi = 1007;    // product manager
constexpr int ZhouBa = 1008;   // 分管领导
constexpr int WuJiu = 1009;    // 销服运作支持部经理
constexpr int QianYi = 1012;   // receiver of hand-overs
} // namespace SampleUser

// A step of a modal script: in the user picker, makes the sample user AUserId current and
// confirms, as the applicant names the manager or receiver a form goes to.
std::function<void(TBaseFrame*)> PickSampleUser(int AUserId);
// In the card picker of a holder AFrame, ticks every card with the title check box and confirms.
void PickAllOwnCards(TBaseFrame* AFrame);
// A step of a modal script: in the cards-of-a-holder picker, ticks the row of card ACardId as a
// click does and confirms.
std::function<void(TBaseFrame*)> PickOwnCard(int ACardId);
// In the stock-card picker AFrame, clicks the rows of the first ACount cards, adds them to the
// selection and confirms, as the manufacturing step does when it hands cards to a line.
void PickStockCards(TBaseFrame* AFrame, int ACount);
// The stock cards a card line of use AUse and type AType is offered by the stock-card picker.
QList<int> OfferedStockCards(int AUse, int AType);
// Card id -> state of the signed-in user's cards, as 加密锁查询 lists them after 查询.
std::map<int, int> CardQueryStates(TDevServerFrames& ABench);
// The device check's refusals of ANumbers for a form of the signed-in user, one text a card: its
// category, "：" and its tag, as the return import lists them.
QStringList DeviceCheckRefusals(const QStringList& ANumbers);
// Clicks the visible, enabled tool button captioned AText in AFrame once, as a person does,
// answering Yes to a confirmation; the prompts it raised, "(no button …)" when there is none and
// "(raised …)" for an exception that the application-wide handler would show.
QStringList ClickToolButton(QWidget* AFrame, const QString& AText);
