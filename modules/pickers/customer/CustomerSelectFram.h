#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;
class QActionGroup;
class QLineEdit;
class QModelIndex;
class TLumoDBGrid;
class TLumoDataQueryManagerNew;
namespace platform {
class TMemTableEh;
}

class TCustomerSelectFrameContext : public TBaseFrameContext {
public:
    TLumoLicenseType LicenseType() const { return FLicenseType; }
    void SetLicenseType(TLumoLicenseType value) { FLicenseType = value; }
    const TLumoCustomerInfo& CustomerInfo() const { return FCustomerInfo; }
    void SetCustomerInfo(const TLumoCustomerInfo& value) { FCustomerInfo = value; }
    TVeskSelectActionType ActionType() const { return FActionType; }
    void SetActionType(TVeskSelectActionType value) { FActionType = value; }

private:
    TLumoLicenseType FLicenseType = ltLocal;
    TLumoCustomerInfo FCustomerInfo;
    TVeskSelectActionType FActionType = satCustomer;
};

// Finds the customer of an application by the customer's name or by its administrator account
// and answers it with the key its licence type needs (customer id, enterprise or administrator
// member); what is missing can be created from here.
class TCustomerSelectFrame : public TBaseFrame {
    Q_OBJECT

public:
    // ExecuteEx searching by customer name.
    static bool Execute(TLumoLicenseType ALicenseType, TLumoCustomerInfo& ACustomer);
    // Runs the picker titled "选择客户"; True with the chosen customer when it ends with OK on a
    // customer with a name, otherwise False and ACustomer unchanged.
    static bool ExecuteEx(TLumoLicenseType ALicenseType, TLumoCustomerInfo& ACustomer,
                          TVeskSelectActionType AActionType);
    ~TCustomerSelectFrame() override;

    const QList<TLumoCustomerInfo>& CustomerInfos() const { return FCustomerInfos; }
    const QString& SelectedCustomerId() const { return FSelectedCustomerId; }
    bool IsMouseLastInEdit() const { return FIsMouseLastInEdit; }

    QLineEdit* edtCustomerName() const { return FedtCustomerName; }
    TLumoDBGrid* dgCustomer() const { return FdgCustomer; }
    platform::TMemTableEh* mtCustomer() const { return FmtCustomer; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acAdd() const { return FacAdd; }
    QAction* acClear() const { return FacClear; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }

protected:
    TCustomerSelectFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TLumoLicenseType LicenseType() const;
    TVeskSelectActionType ActionType() const;
    const TLumoCustomerInfo* FindCustomer(const QString& ACustomerId) const;
    void FillRows();
    void acSearchExecute();
    void acConfirmExecute();
    void acAddExecute();
    void acClearExecute();
    void dgCustomerCellClick(const QModelIndex& AIndex);
    void dgCustomerDblClick(const QModelIndex& AIndex);

    TCustomerSelectFrameContext* FContext = nullptr;
    std::unique_ptr<TLumoDataQueryManagerNew> FDataQueryManager;
    QList<TLumoCustomerInfo> FCustomerInfos;
    QString FSelectedCustomerId;
    bool FIsMouseLastInEdit = false;

    QActionGroup* FacMain;
    QAction* FacSearch;
    QAction* FacAdd;
    QAction* FacClear;
    QAction* FacConfirm;
    QAction* FacCancel;
    QLineEdit* FedtCustomerName;
    TLumoDBGrid* FdgCustomer;
    platform::TMemTableEh* FmtCustomer;
};
