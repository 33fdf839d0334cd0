/*
 * Gives the account form tests a signed-in user, scripted answers to modal pickers and a bench to
 * run frames on. Each picker helper returns a step for TModalScript, which fills the context of
 * the open picker and then leaves it with a modal result. The bench has to be started before a
 * frame is made, and frames made on it must be gone before it is stopped.
 */
#pragma once

#include "tests/support/forms/ApplyFormServer.h"
#include "tests/support/forms/ModalScript.h"

#include "core/session/LumoSessionManager.h"
#include "modules/apply/account/AccountApplyFramesRegistration.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/customer/AccountSelectFram.h"
#include "modules/pickers/customer/CustomerSelectFram.h"
#include "modules/pickers/product/ProductFeatureSelectFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "shell/frames/LumoFormService.h"
#include "shell/frames/LumoLocalFormService.h"
#include "shell/frames/ModalFram.h"
#include "tools/loopback/TransportText.h"

#include <QtTest>

#include <deque>
#include <functional>

// What the account-application tests share: the signed-in user, and the pickers answered in
// order by writing their result into the picker's context and leaving it with OK or Cancel.
namespace AccountFormTest {

using json = nlohmann::ordered_json;

constexpr int kApplicant = 77;
constexpr int kManager = 100;
constexpr int kReceiver = 101;

inline void SignIn(int AUserId, TLumoUserRoleTypeSet ARoles = {urApplior}) {
    SignInFormUser(AUserId, ARoles, QStringLiteral("tok-account"), QStringLiteral("zhangsan@Example.com"));
}

// The const operator[] does not add a missing key, so AKey must be present in AObject. Comparing
// texts lets a test ignore whether a value was posted as a number or a string.
inline QString Field(const json& AObject, const char* AKey) { return JsonValueText(AObject[AKey]); }

// Builds a step for a picker whose context is a TContext. The context is filled before the frame
// is left, because the caller reads the choice once the modal call returns. If the context has
// another type, QVERIFY ends the step before the frame is left.
template <class TContext> TModalScript::TStep Answer(std::function<void(TContext&)> AFill, bool AOk = true) {
    return [AFill, AOk](TBaseFrame* frame) {
        auto* context = frame->ContextAs<TContext>();
        QVERIFY(context);
        if (AFill)
            AFill(*context);
        GetFormService()->LeaveModalFrame(frame, AOk ? mrOk : mrCancel);
    };
}

inline TModalScript::TStep PickUser(int AUserId, const QString& AName) {
    return Answer<TUserSelectFrameContext>([AUserId, AName](TUserSelectFrameContext& c) {
        TLumoUserInfo user;
        user.UserId = AUserId;
        user.UserName = AName;
        c.SetSelectUsers({user});
    });
}

// AAsked and ALicense receive what the picker was opened with, read before the customer is set.
// The step copies the pointers, so their targets must live until the script has run.
inline TModalScript::TStep PickCustomer(const TLumoCustomerInfo& ACustomer, TVeskSelectActionType* AAsked = nullptr,
                                        TLumoLicenseType* ALicense = nullptr) {
    return Answer<TCustomerSelectFrameContext>([=](TCustomerSelectFrameContext& c) {
        if (AAsked)
            *AAsked = c.ActionType();
        if (ALicense)
            *ALicense = c.LicenseType();
        c.SetCustomerInfo(ACustomer);
    });
}

inline TModalScript::TStep PickProducts(const QList<TLumoProductInfo>& AProducts,
                                        std::function<void(const TProductSelectContext&)> ACheck = {}) {
    // ACheck runs before the products are set, so it sees the context as the frame passed it in.
    return Answer<TProductSelectContext>([=](TProductSelectContext& c) {
        if (ACheck)
            ACheck(c);
        c.SetProductInfos(AProducts);
    });
}

inline TModalScript::TStep Cancel() {
    return [](TBaseFrame* frame) { GetFormService()->LeaveModalFrame(frame, mrCancel); };
}

// The loopback server, the host widget and the frame service of one test run, with the account
// kinds registered.
class TAccountFormBench {
public:
    void Start() {
        // The server is connected before the service and the frames exist, so their first requests
        // already reach it. The host comes before the service, which takes a pointer to it.
        FServer = std::make_unique<TApplyFormServer>();
        FServer->Connect();
        FHost = std::make_unique<QWidget>();
        FService = std::make_unique<TLumoLocalFormService>(FHost.get());
        RegisterAccountApplyFrames();
    }
    void Stop() {
        // Takes things down in the reverse order of Start: the service goes before the host it
        // points to, and Disconnect still needs the server object.
        FService.reset();
        FHost.reset();
        FServer->Disconnect();
        FServer.reset();
    }
    TApplyFormServer* Server() const { return FServer.get(); }
    TLumoLocalFormService* Service() const { return FService.get(); }
    // A frame of the kind on the host, set up as the main window would show it.
    template <class TFrame> TFrame* NewFrame(TBaseFrameContext* AContext = nullptr) const {
        // The caller owns the frame. UpdateUI is run here so that a test can check enabled and
        // visible states at once.
        auto* frame = CreateFrame<TFrame>(FHost.get(), AContext);
        frame->UpdateUI();
        return frame;
    }

private:
    std::unique_ptr<TApplyFormServer> FServer;
    std::unique_ptr<QWidget> FHost;
    std::unique_ptr<TLumoLocalFormService> FService;
};

inline TLumoProductInfo Product(int AId, const QString& ACode, const QString& AParent = {}) {
    TLumoProductInfo product;
    product.ID = AId;
    // The two ids differ on purpose of the check: Product(1, ...) has ID 1 but ProductId 1001, so
    // a mix-up of the two fields would show.
    product.ProductId = 1000 + AId;
    product.ProductType = ptApp;
    product.ProductName = QStringLiteral("产品") + ACode;
    product.ProductCode = ACode;
    product.ParentCode = AParent;
    product.UserCount = 1;
    product.FloatCount = 2;
    product.TrialStartDate = platform::TDateTime::FromDate(2026, 12, 16);
    product.TrialEndDate = platform::TDateTime::FromDate(2027, 12, 16);
    return product;
}

} // namespace AccountFormTest
