#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseFram.h"

#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class TLumoDataQueryManagerNew;

class TCustomerAddFrameContext : public TBaseFrameContext {
public:
    TLumoLicenseType LicenseType() const { return FLicenseType; }
    void SetLicenseType(TLumoLicenseType value) { FLicenseType = value; }
    TLumoCustomerInfo& CustomerInfo() { return FCustomerInfo; }
    const TLumoCustomerInfo& CustomerInfo() const { return FCustomerInfo; }
    void SetCustomerInfo(const TLumoCustomerInfo& value) { FCustomerInfo = value; }

private:
    TLumoLicenseType FLicenseType = ltGlobalPersonal;
    TLumoCustomerInfo FCustomerInfo;
};

// Completes a customer for a cloud licence (types 2 to 6): creates the customer when it has no id
// yet, then binds its enterprise by a secret mobile number (type 5) or creates its administrator
// account by e-mail address (the other types).
class TCustomerAddFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Runs the frame titled "新建客户" on a copy of the customer; True, with the completed
    // customer, when it ends with OK and the customer has the key its licence type needs.
    static bool Execute(TLumoLicenseType ALicenseType, TLumoCustomerInfo& ACustomerInfo);
    ~TCustomerAddFrame() override;

    // The check before confirming: empty text, or the message of the first rule broken.
    QString CheckInput() const;

    QComboBox* cbLicenseType() const { return FcbLicenseType; }
    QLineEdit* edtCustomerName() const { return FedtCustomerName; }
    QLineEdit* edtInputEdit() const { return FedtInputEdit; }
    QLabel* lbInputLable() const { return FlbInputLable; }
    QLabel* lblInputHint() const { return FlblInputHint; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }

protected:
    TCustomerAddFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    TLumoLicenseType LicenseType() const;
    void acConfirmExecute();

    TCustomerAddFrameContext* FContext = nullptr;
    std::unique_ptr<TLumoDataQueryManagerNew> FDataQueryManagerNew;

    QActionGroup* FacMain;
    QAction* FacConfirm;
    QAction* FacCancel;
    QComboBox* FcbLicenseType;
    QLineEdit* FedtCustomerName;
    QLineEdit* FedtInputEdit;
    QLabel* FlbInputLable;
    QLabel* FlblInputHint;
};
