#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class TLumoDataQueryManagerNew;

// Creates a customer for a card licence (types 0 and 1) from its name, in a standard modal window.
class TAddCustomerForm : public QDialog {
    Q_OBJECT

public:
    // Shows the form on a copy of the customer and copies it back; True when the server created
    // the customer.
    static bool Execute(TLumoLicenseType ALicenseType, TLumoCustomerInfo& ACustomerInfo);

    // Test seam: called from inside the form's modal loop once it is shown, so a test can fill
    // and close it. Returns the previous hook.
    using TShownHook = std::function<void(TAddCustomerForm* form)>;
    static TShownHook SetShownHook(TShownHook hook);

    explicit TAddCustomerForm(QWidget* parent = nullptr);
    ~TAddCustomerForm() override;

    const TLumoCustomerInfo& CustomerInfo() const { return FCustomerInfo; }
    bool Confirmed() const { return FConfirmed; }

    QLineEdit* edtCustomerName() const { return FedtCustomerName; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void acConfirmExecute();

    TLumoCustomerInfo FCustomerInfo;
    bool FConfirmed = false;
    std::unique_ptr<TLumoDataQueryManagerNew> FDataQueryManager;

    QAction* FacConfirm;
    QAction* FacCancel;
    QLineEdit* FedtCustomerName;
};
