#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "core/vocabulary/LumoTypes.h"
#include "platform/rtl/DateTime.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class QToolButton;
class TLumoDBGrid;
class TLumoDataQueryManager;
class TLumoRangeEdit;
class TPageControlFrame;
namespace LumoFormApplyManagerNew {
class TLumoFormApplyNewManager;
}
namespace platform {
class TMemTableEh;
}

// What the card filter holds, as the condition texts are built from it.
struct TCardQueryFilter {
    struct TRange {
        platform::TDateTime Begin;
        platform::TDateTime End;
    };
    QString DeviceNums;
    std::optional<int> CardState;
    std::optional<int> CardUse;
    std::optional<int> CardType;
    std::optional<TRange> InitTime;
    std::optional<TRange> UseTime;
    std::optional<TRange> EstimateTime;
    std::optional<TRange> SellTime;
    std::optional<bool> Atonable; // re-issue status: true "可补锁", false "不可补锁"
    std::optional<QString> CountryName;
    QString UserName;
    QString Department;
};

// The five condition texts of a card query.
struct TCardQueryConditions {
    QString Search;
    QString Card;
    QString User;
    QString Country;
    QString CardRange;
};

// The menu frame "加密锁查询": a paged list of the signed-in user's cards under a filter of card
// numbers, state, use, type, region, holder, department, four date ranges and the re-issue
// status; an export of every matching card, state and region changes in the grid for the
// editing roles, and the application remark behind a card.
class TCardQueryFrame : public TBaseFrame {
    Q_OBJECT

public:
    ~TCardQueryFrame() override;

    // What another module adds to every card query frame (the batch hand-over and batch change
    // attach their actions to btnHand and btnBatchChangeCardInfo): run once for each frame at the
    // end of its creation, before its first query. An empty function removes it.
    using TFrameExtension = std::function<void(TCardQueryFrame& AFrame)>;
    static void SetFrameExtension(TFrameExtension AExtension);

    static TCardQueryConditions BuildConditions(const TCardQueryFilter& AFilter);
    TCardQueryFilter CurrentFilter() const;

    // The in-grid changes: confirm, send, report and store the chosen value in the row.
    void ChangeRowCardState(int ARow, int ACardState);
    void ChangeRowCardCountry(int ARow, int ACountryIndex);
    // A click on the remark cell of a row.
    void ShowApplyRemark(int ARow);
    // Whether the state and region columns are editable for the signed-in user.
    bool CanEditCards() const { return FCanEditCards; }

    QLineEdit* edtDeviceNum() const { return FedtDeviceNum; }
    QComboBox* cbCardState() const { return FcbCardState; }
    QComboBox* cbCardUse() const { return FcbCardUse; }
    QComboBox* cbCardType() const { return FcbCardType; }
    QComboBox* cbCountry() const { return FcbCountry; }
    QComboBox* cbAtonable() const { return FcbAtonable; }
    QLineEdit* edtUser() const { return FedtUser; }
    QLineEdit* edtDepartment() const { return FedtDepartment; }
    TLumoRangeEdit* edtInitTime() const { return FedtInitTime; }
    TLumoRangeEdit* edtUseTime() const { return FedtUseTime; }
    TLumoRangeEdit* edtEstimateTime() const { return FedtEstimateTime; }
    TLumoRangeEdit* edtSellTime() const { return FedtSellTime; }
    QComboBox* cbBatchChangeCardCountry() const { return FcbBatchChangeCardCountry; }
    QComboBox* cbBatchChangeCardState() const { return FcbBatchChangeCardState; }
    QToolButton* btnBatchChangeCardInfo() const { return FbtnBatchChangeCardInfo; }
    QToolButton* btnHand() const { return FbtnHand; }
    TLumoDBGrid* dgCards() const { return FdgCards; }
    platform::TMemTableEh* mtCards() const { return FmtCards; }
    platform::TMemTableEh* mtAllCards() const { return FmtAllCards; }
    platform::TMemTableEh* mtCardState() const { return FmtCardState; }
    platform::TMemTableEh* mtCardCountry() const { return FmtCardCountry; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    const QList<TLumoCountryInfo>& CountyList() const { return FCountyList; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acClear() const { return FacClear; }
    QAction* acExport() const { return FacExport; }
    const QString& OldSearchCondition() const { return FOldSearchCondition; }

protected:
    TCardQueryFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    void BuildGrid();
    void FillLists();
    void QueryPage(int APageIndex);
    void Search();
    void Clear();
    void Export();
    void StoreConditions(const TCardQueryConditions& AConditions);
    void SetRowCardState(int ARow, int ACardState);
    void SetRowCountry(int ARow, int ACountryIndex);

    std::unique_ptr<TLumoDataQueryManager> FDataQueryManager;
    std::unique_ptr<LumoFormApplyManagerNew::TLumoFormApplyNewManager> FFormApplyManager;
    TPageControlFrame* FPageFrame = nullptr;
    QList<TLumoCountryInfo> FCountyList;
    // Filled by the batch hand-over and batch change of cards, which build on this frame.
    QList<TLumoCardInfo> FHandCards;
    QString FOldSearchCondition;
    QString FOldCardCondition;
    QString FOldUserCondition;
    QString FOldCountryCondition;
    QString FOldCardRangeCondition;
    QString FImportExcelFileName;
    bool FCanEditCards = false;

    QActionGroup* FacMain;
    QAction* FacSearch;
    QAction* FacClear;
    QAction* FacExport;
    QLineEdit* FedtDeviceNum;
    QComboBox* FcbCardState;
    QComboBox* FcbCardUse;
    QComboBox* FcbCardType;
    QComboBox* FcbCountry;
    QComboBox* FcbAtonable;
    QLineEdit* FedtUser;
    QLineEdit* FedtDepartment;
    TLumoRangeEdit* FedtInitTime;
    TLumoRangeEdit* FedtUseTime;
    TLumoRangeEdit* FedtEstimateTime;
    TLumoRangeEdit* FedtSellTime;
    QComboBox* FcbBatchChangeCardCountry;
    QComboBox* FcbBatchChangeCardState;
    QToolButton* FbtnBatchChangeCardInfo;
    QToolButton* FbtnHand;
    TLumoDBGrid* FdgCards;
    platform::TMemTableEh* FmtCards;
    platform::TMemTableEh* FmtAllCards;
    platform::TMemTableEh* FmtCardState;
    platform::TMemTableEh* FmtCardCountry;
    QWidget* FpnlPageControl;
};
