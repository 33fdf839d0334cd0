/*
 * Asks for a customer name in a modal dialog and has the server create a company customer in the
 * domestic region. Execute puts the caller's customer into the form, runs it, and copies the
 * form's customer back. Showing the form fills the name box from that customer. The confirm step
 * replaces it only after the server has answered with an id, and sets the flag that Execute
 * returns.
 */
#include "modules/pickers/customer/AddCustomerFrm.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManagerNew.h"
#include "modules/pickers/customer/LumoCustomerPickerUtils.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormStyle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;

namespace {
// A static local is built on first use, and returning it by reference lets SetShownHook replace
// it. The one hook is shared by all forms.
TAddCustomerForm::TShownHook& ShownHook() {
    static TAddCustomerForm::TShownHook hook;
    return hook;
}
} // namespace

TAddCustomerForm::TShownHook TAddCustomerForm::SetShownHook(TShownHook hook) {
    // The old hook is moved out before the new one is stored, so the caller can put it back later.
    TShownHook previous = std::move(ShownHook());
    ShownHook() = std::move(hook);
    return previous;
}

bool TAddCustomerForm::Execute(TLumoLicenseType, TLumoCustomerInfo& ACustomerInfo) {
    TAddCustomerForm form(QApplication::activeWindow());
    // Must be set before exec, because showing the form copies the name into the edit box.
    form.FCustomerInfo = ACustomerInfo;
    form.exec();
    // Copied back after a cancel too, which changes nothing: the form's customer is replaced only
    // when creation succeeds.
    ACustomerInfo = form.FCustomerInfo;
    return form.FConfirmed;
}

TAddCustomerForm::TAddCustomerForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddCustomerForm"));
    setWindowTitle(QStringLiteral("新建客户"));
    auto* actions = NewActionList(this);
    FacConfirm = NewAction(actions, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(actions, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    FedtCustomerName = NewEdit(this, "edtCustomerName", QStringLiteral("客户名称"));
    fields->addRow(NewLabel(this, QStringLiteral("客户名称")), FedtCustomerName);
    layout->addLayout(fields);
    AddConfirmButtons(this, layout, "btnConfirm", FacConfirm, FacCancel);

    LumoConnect(FacConfirm, &QAction::triggered, this, &TAddCustomerForm::acConfirmExecute);
    LumoConnect(FacCancel, &QAction::triggered, this, [this] {
        FConfirmed = false;
        reject();
    });

    FDataQueryManager = std::make_unique<TLumoDataQueryManagerNew>();
    StyleForm(this);
}

TAddCustomerForm::~TAddCustomerForm() = default;

void TAddCustomerForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    // Queued, so the hook runs inside the modal loop (the call is dropped if the form goes first).
    if (ShownHook())
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested again because the hook may have been removed between queuing and running,
                // and calling an empty std::function throws.
                if (ShownHook())
                    ShownHook()(this);
            },
            Qt::QueuedConnection);
}

void TAddCustomerForm::FormShow() { FedtCustomerName->setText(FCustomerInfo.CustomerName); }

void TAddCustomerForm::acConfirmExecute() {
    // Trimmed first, so a name of blanks is refused and outer blanks are not sent.
    const QString name = FedtCustomerName->text().trimmed();
    if (name.isEmpty()) {
        LumoCustomerPickerUtils::ShowMessage(QStringLiteral("客户名称不能为空！"));
        return;
    }
    // The request works on a copy, so a refusal leaves FCustomerInfo as it was and the user can
    // try again.
    TLumoCustomerInfo created = FCustomerInfo;
    created.CustomerName = name;
    created.CustomerType = QStringLiteral("company");
    // The form stays open after a refusal or an answer without an id: the caller gets no customer.
    if (!FDataQueryManager->CreateCustomer(TLumoSessionManager::Instance()->UserId(), raDomestic, created) ||
        created.CustomerID.isEmpty()) {
        LumoCustomerPickerUtils::ShowMessage(LumoCustomerPickerUtils::CreateCustomerFailed);
        return;
    }
    FCustomerInfo = created;
    FConfirmed = true;
    accept();
}
