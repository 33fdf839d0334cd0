/*
 * Declares a frame whose controls are built in the constructor, while its query manager and pager
 * exist only between DoCreate and DoDestroy. Page queries and full fetches fill separate tables,
 * so an export or hand-over leaves the visible page alone. The accessors hand out plain pointers
 * that the frame keeps using; callers must not delete them.
 */
#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <QList>

#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class QToolButton;
class TLumoDBGrid;
class TLumoDataQueryManager;
class TLumoRangeEdit;
class TPageControlFrame;
namespace platform {
class TMemTableEh;
}

// The menu frame "账号查询": a paged list of the customer cloud accounts the signed-in user may
// see, with an export of every matching account and a batch hand-over of the accounts in use.
class TAccountQueryFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Defined in the source file, because destroying the unique_ptr needs the full type of
    // TLumoDataQueryManager, which is only declared here.
    ~TAccountQueryFrame() override;

    // The filter record of the current controls.
    TLumoAuthAccount BuildFilter() const;

    QLineEdit* edtAccount() const { return FedtAccount; }
    QLineEdit* edtReceiver() const { return FedtReceiver; }
    QLineEdit* edtDepartment() const { return FedtDepartment; }
    QLineEdit* edtCustomerName() const { return FedtCustomerName; }
    TLumoRangeEdit* edtReceivedTime() const { return FedtReceivedTime; }
    QComboBox* cbAuthType() const { return FcbAuthType; }
    QComboBox* cbStatus() const { return FcbStatus; }
    TLumoDBGrid* dgAccounts() const { return FdgAccounts; }
    platform::TMemTableEh* mtAccounts() const { return FmtAccounts; }
    platform::TMemTableEh* mtAllAccounts() const { return FmtAllAccounts; }
    // Null before DoCreate and after DoDestroy.
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QToolButton* btnHand() const { return FbtnHand; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acClear() const { return FacClear; }
    QAction* acExport() const { return FacExport; }
    QAction* acHand() const { return FacHand; }
    // A reference to the live list, which the next hand-over clears and refills; copy it to keep
    // it.
    const QList<TLumoAuthAccount>& AuthAccounts() const { return FAuthAccounts; }

protected:
    TAccountQueryFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    void QueryPage(int APageIndex);
    void Search();
    void Clear();
    void Export();
    void Hand();
    void GatherHandAccounts();
    void FetchAll(const TLumoAuthAccount& AFilter, bool ADetectOwner);

    std::unique_ptr<TLumoDataQueryManager> FDataQueryManager;
    // Deleted by hand in DoDestroy, before the manager that its callback uses.
    TPageControlFrame* FPageFrame = nullptr;
    QList<TLumoAuthAccount> FAuthAccounts;

    QActionGroup* FacMain;
    QAction* FacSearch;
    QAction* FacClear;
    QAction* FacExport;
    QAction* FacHand;
    QLineEdit* FedtAccount;
    QLineEdit* FedtReceiver;
    QLineEdit* FedtDepartment;
    QLineEdit* FedtCustomerName;
    TLumoRangeEdit* FedtReceivedTime;
    QComboBox* FcbAuthType;
    QComboBox* FcbStatus;
    TLumoDBGrid* FdgAccounts;
    // Holds the current page only.
    platform::TMemTableEh* FmtAccounts;
    // Holds the last full fetch, shared by export and hand-over.
    platform::TMemTableEh* FmtAllAccounts;
    QToolButton* FbtnHand;
    QWidget* FpnlPageControl;
};
