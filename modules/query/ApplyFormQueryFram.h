#pragma once

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataEntityInfo.h"
#include "platform/rtl/DateTime.h"
#include "shell/frames/BaseFram.h"

#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class TLumoButtonedEdit;
class TLumoDBGrid;
class TLumoDataQueryManagerNew;
class TLumoRangeEdit;
class TPageControlFrame;
namespace LumoFormApplyManagerNew {
class TLumoFormApplyNewManager;
}
namespace platform {
class TMemTableEh;
}

// The menu frame "表单查询": a paged list of application forms of every kind, filtered by kind,
// state, submit time, receiver and a free text; a double-click opens a form read-only, the export
// writes the details of every matching form to an .xlsx file.
class TApplyFormQueryFrame : public TBaseFrame {
    Q_OBJECT

public:
    ~TApplyFormQueryFrame() override;

    // The filter as the current controls give it, for a page query and for the export.
    TLumoApplyFormQueryContextEx BuildQueryContext() const;
    // The nine id lists of the export, one per application kind, from rows with "id" and
    // "apply_type"; every list without a trailing comma, kinds without rows empty.
    static QList<TLumoApplyFormInfo> BuildApplyFormInfos(const platform::TMemTableEh& AAllApplyData);
    // Opens the form of a row read-only; false for a kind that opens nothing.
    static bool OpenApplyForm(int AApplyType, int AApplyChildType, const QString& AApplyId);

    QComboBox* cbApplyType() const { return FcbApplyType; }
    QComboBox* cbApplyState() const { return FcbApplyState; }
    QLineEdit* edtSearch() const { return FedtSearch; }
    TLumoButtonedEdit* btnReceiver() const { return FbtnReceiver; }
    TLumoRangeEdit* edtApplySubmitTime() const { return FedtApplySubmitTime; }
    TLumoDBGrid* dgApplyData() const { return FdgApplyData; }
    platform::TMemTableEh* mtApplyData() const { return FmtApplyData; }
    platform::TMemTableEh* mtAllApplyData() const { return FmtAllApplyData; }
    platform::TMemTableEh* mtExportCard() const { return FmtExportCard; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acClear() const { return FacClear; }
    QAction* acExport() const { return FacExport; }
    QAction* acSelectReceiver() const { return FacSelectReceiver; }
    QAction* actedtApplySubmitTime() const { return FactedtApplySubmitTime; }
    // The double-click on the current row (the grid calls it over data cells only).
    void OpenCurrentRow();

protected:
    TApplyFormQueryFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    void QueryPage(int APageIndex, bool AClearFirst);
    void cbApplyTypeChange();
    void acMainUpdate();
    void SelectReceiver();
    void Clear();
    void Export();
    const TLumoApplyTypeContext* SelectedKind() const;
    void ResetReceiver();

    std::unique_ptr<TLumoDataQueryManagerNew> FDataQueryManager;
    std::unique_ptr<LumoFormApplyManagerNew::TLumoFormApplyNewManager> FFormApplyManager;
    TPageControlFrame* FPageFrame = nullptr;
    std::vector<std::unique_ptr<TLumoApplyTypeContext>> FApplyTypeList;
    platform::TDateTime FApplySubmitStardTime;
    platform::TDateTime FApplySubmitEndTime;

    QActionGroup* FacMain;
    QAction* FacSearch;
    QAction* FacClear;
    QAction* FacExport;
    QAction* FacSelectReceiver;
    QAction* FactedtApplySubmitTime;
    QComboBox* FcbApplyType;
    QComboBox* FcbApplyState;
    QLineEdit* FedtSearch;
    TLumoButtonedEdit* FbtnReceiver;
    TLumoRangeEdit* FedtApplySubmitTime;
    TLumoDBGrid* FdgApplyData;
    platform::TMemTableEh* FmtApplyData;
    platform::TMemTableEh* FmtAllApplyData;
    platform::TMemTableEh* FmtExportCard;
    QWidget* FpnlPageControl;
};
