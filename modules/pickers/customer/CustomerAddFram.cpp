/*
 * Creates a customer for a cloud licence, or completes an existing one, by attaching an enterprise
 * or an administrator. Execute passes the licence type and customer through a context, which the
 * frame changes in place. InitUI adapts the fields to them, and CheckInput guards the confirm
 * step. That step first creates the customer if it has no id, then binds an enterprise by phone
 * number for ltLocalCustomer or creates an administrator by email for the other types offered. The
 * frame closes with mrOk whatever the second step gave, so Execute decides from the ids in the
 * context whether the caller gets a customer.
 */
#include "modules/pickers/customer/CustomerAddFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/pickers/customer/LumoCustomerPickerUtils.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

using namespace LumoModuleWidgets;
using LumoCustomerPickerUtils::ShowMessage;

namespace {

// The cloud licence types this frame offers, from the first on, in ordinal order.
constexpr int FirstCloudLicense = ltGlobalPersonal;
// The combo box fill, the index in InitUI and the administrator step all rely on this range being
// unbroken.
constexpr int LastCloudLicense = ltLocalPersonal;

// Chooses the region sent with the server calls: foreign for these types, domestic for the others.
bool IsForeignLicense(TLumoLicenseType AType) {
    return AType == ltGlobalPersonal || AType == ltGlobalCustomer || AType == ltGlobalSoftkey;
}

// Chooses between a "personal" and a "company" customer when a new one is created.
bool IsPersonalLicense(TLumoLicenseType AType) { return AType == ltGlobalPersonal || AType == ltLocalPersonal; }

// Licence type 5 completes the customer by its enterprise, the other types by an administrator.
bool HasCompletingKey(const TLumoCustomerInfo& ACustomer, TLumoLicenseType AType) {
    if (AType == ltLocalCustomer)
        return !ACustomer.EnterpriseInfo.EnterpriseGlobalId.isEmpty();
    return !ACustomer.Member.MemberID.isEmpty();
}

} // namespace

bool TCustomerAddFrame::Execute(TLumoLicenseType ALicenseType, TLumoCustomerInfo& ACustomerInfo) {
    auto context = std::make_unique<TCustomerAddFrameContext>();
    context->SetLicenseType(ALicenseType);
    context->SetCustomerInfo(ACustomerInfo);
    // mrOk alone does not prove success, because the confirm step also closes this way when no
    // administrator could be created. The ids are therefore tested next.
    const int result = GetFormService()->ShowModalFrame<TCustomerAddFrame>(QStringLiteral("新建客户"), context.get());
    // A customer without an id is no customer, whatever else the server filled in.
    if (result != mrOk || context->CustomerInfo().CustomerID.isEmpty() ||
        !HasCompletingKey(context->CustomerInfo(), ALicenseType))
        return false;
    // The caller's customer is written only here, so it stays untouched after a cancel or an
    // incomplete result.
    ACustomerInfo = context->CustomerInfo();
    return true;
}

TCustomerAddFrame::TCustomerAddFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    FcbLicenseType = NewCombo(this, "cbLicenseType");
    // The type is fixed by the caller. The box only shows it.
    FcbLicenseType->setEnabled(false);
    SetFieldColor(FcbLicenseType, clInfoBk);
    FedtCustomerName = NewEdit(this, "edtCustomerName", QStringLiteral("客户名称"));
    FedtInputEdit = NewEdit(this, "edtInputEdit");
    // Label and hint start out for the administrator's email. InitUI changes both when the licence
    // needs a phone number.
    FlbInputLable = NewLabel(this, QStringLiteral("管理员账号"));
    FlbInputLable->setObjectName(QStringLiteral("lbInputLable"));
    FlblInputHint = NewLabel(this, QStringLiteral("* 请输入管理员邮箱"));
    FlblInputHint->setObjectName(QStringLiteral("lblInputHint"));
    fields->addRow(NewLabel(this, QStringLiteral("授权类型")), FcbLicenseType);
    fields->addRow(NewLabel(this, QStringLiteral("客户名称")), FedtCustomerName);
    fields->addRow(FlbInputLable, FedtInputEdit);
    fields->addRow(QString(), FlblInputHint);
    layout->addLayout(fields);
    layout->addStretch(1);
    AddConfirmButtons(this, layout, "btnConfirm", FacConfirm, FacCancel);

    LumoConnect(FacConfirm, &QAction::triggered, this, &TCustomerAddFrame::acConfirmExecute);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
}

TCustomerAddFrame::~TCustomerAddFrame() = default;

void TCustomerAddFrame::DoCreate() {
    FDataQueryManagerNew = std::make_unique<TLumoDataQueryManagerNew>();
    FContext = ContextAs<TCustomerAddFrameContext>();
    TComboBoxHelper::Bind(FcbLicenseType);
    // Items are added in ordinal order without gaps, so item i stands for type FirstCloudLicense +
    // i, which InitUI counts on.
    for (int type = FirstCloudLicense; type <= LastCloudLicense; ++type)
        FcbLicenseType->addItem(LicenseTypeNames()[type], type);
}

void TCustomerAddFrame::DoDestroy() { FDataQueryManagerNew.reset(); }

TLumoLicenseType TCustomerAddFrame::LicenseType() const {
    // Without a context the frame acts as for the first type it offers.
    return FContext ? FContext->LicenseType() : ltGlobalPersonal;
}

void TCustomerAddFrame::InitUI() {
    // Turns the type into an item position: FirstCloudLicense gives 0 and the type after it gives
    // 1. A type outside the range gives -1 below, which leaves the box with no selection.
    const int index = int(LicenseType()) - FirstCloudLicense;
    FcbLicenseType->setCurrentIndex(index >= 0 && index < FcbLicenseType->count() ? index : -1);
    if (FContext) {
        FedtCustomerName->setText(FContext->CustomerInfo().CustomerName);
        // An existing customer keeps its name.
        const bool existing = !FContext->CustomerInfo().CustomerID.isEmpty();
        // CheckInput reads this enabled state to decide whether a name is required, so it is more
        // than appearance.
        FedtCustomerName->setEnabled(!existing);
        SetFieldColor(FedtCustomerName, existing ? clInfoBk : clMoneyGreen);
    }
    if (LicenseType() == ltLocalCustomer) {
        FlblInputHint->setText(QStringLiteral("* 请输入11位手机号"));
        FlbInputLable->setText(QStringLiteral("保密手机号"));
    }
}

// Returns the message to show, or an empty string when the input is good. The empty check comes
// first, so an empty field is reported as missing and not as a malformed phone number or email.
QString TCustomerAddFrame::CheckInput() const {
    const bool mobile = LicenseType() == ltLocalCustomer;
    const bool nameNeeded = FedtCustomerName->isEnabled();
    // A name of blanks is no name.
    if ((nameNeeded && FedtCustomerName->text().trimmed().isEmpty()) || FedtInputEdit->text().isEmpty())
        return QStringLiteral("客户名称或%1不能为空！")
            .arg(mobile ? QStringLiteral("保密手机号") : QStringLiteral("管理员账号"));
    if (mobile)
        return IsMobileNumber(FedtInputEdit->text()) ? QString() : QStringLiteral("请输入有效的手机号！");
    return IsEmailAddress(FedtInputEdit->text()) ? QString() : QStringLiteral("请输入有效的邮箱！");
}

void TCustomerAddFrame::acConfirmExecute() {
    if (const QString broken = CheckInput(); !broken.isEmpty()) {
        ShowMessage(broken);
        return;
    }
    if (!FContext)
        return;
    const TLumoLicenseType type = LicenseType();
    const TLumoRegionAttr region = IsForeignLicense(type) ? raForeign : raDomestic;
    const int userId = TLumoSessionManager::Instance()->UserId();
    const QString input = FedtInputEdit->text();
    // A reference into the context, so what is written here is what Execute reads after the frame
    // closes.
    TLumoCustomerInfo& customer = FContext->CustomerInfo();
    // A customer that already has an id is not created again and goes straight to the enterprise
    // or administrator step.
    if (customer.CustomerID.isEmpty()) {
        // Built separately, so a failed creation leaves the context's customer unchanged and the
        // frame open for another try.
        TLumoCustomerInfo created;
        created.CustomerName = FedtCustomerName->text().trimmed();
        created.CustomerType = IsPersonalLicense(type) ? QStringLiteral("personal") : QStringLiteral("company");
        created.AccountName = input;
        // No administrator or enterprise is made for a customer the server did not create.
        if (!FDataQueryManagerNew->CreateCustomer(userId, region, created) || created.CustomerID.isEmpty()) {
            ShowMessage(LumoCustomerPickerUtils::CreateCustomerFailed);
            return;
        }
        // Stored before the next step, which needs the new CustomerID.
        customer = created;
    }
    if (type == ltLocalCustomer) {
        customer.EnterpriseInfo.EnterpriseSecretPhoneNum = input;
        // The outcome is not tested here. Execute looks for EnterpriseGlobalId in this customer
        // instead.
        FDataQueryManagerNew->BindCustomerEnterprise(userId, region, customer);
    } else if (type >= FirstCloudLicense && type <= LastCloudLicense) {
        TLumoMemberInfo member;
        member.MemberEmail = input;
        if (FDataQueryManagerNew->CreateAdmin(userId, type, customer.CustomerID, region, member)) {
            // Stored only on success. After a failure the customer keeps the member it came with,
            // and if that has no MemberID, Execute returns False.
            customer.Member = member;
            // The notice about the activation mail is left out when the server reports a cloud
            // account.
            if (!member.IsCloudAccount)
                ShowMessage(QStringLiteral("已创建管理员账号，请查收邮箱%1中的激活邮件，并激活管理员权限").arg(input));
        }
    }
    GetFormService()->LeaveModalFrame(this, mrOk);
}
