#pragma once

#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "platform/rtl/DateTime.h"
#include "shell/frames/BaseFram.h"

#include <memory>

class QAction;
class QActionGroup;
class TLumoButtonedEdit;
class TLumoDBGrid;
class TLumoDisplayModel;
class TPageControlFrame;
namespace platform {
class TMemTableEh;
}

// "加密锁申请统计表": a paged list of card applications with card use, card type, kind and count,
// optionally limited to a range of producer approval dates, and an export of every row.
class TCardApplyStatisticsFrame : public TBaseFrame {
    Q_OBJECT

public:
    using TLumoFormApplyNewManager = LumoFormApplyManagerNew::TLumoFormApplyNewManager;

    ~TCardApplyStatisticsFrame() override;

    TLumoButtonedEdit* edtProducerApprovalTime() const { return FedtProducerApprovalTime; }
    QAction* actedtProducerApprovalTime() const { return FactedtProducerApprovalTime; }
    TLumoDBGrid* dbgrdhApplyData() const { return FdbgrdhApplyData; }
    platform::TMemTableEh* mtApplyData() const { return FmtApplyData; }
    platform::TMemTableEh* mtExportCard() const { return FmtExportCard; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acExport() const { return FacExport; }

    // Stores the producer approval range as the date-range popup's confirmation does.
    void SetProducerApprovalRange(platform::TDateTime ABegin, platform::TDateTime AEnd);

protected:
    TCardApplyStatisticsFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    void QueryPage(int APageIndex);
    void DateTexts(QString& ABegin, QString& AEnd) const;
    void Export();

    std::unique_ptr<TLumoFormApplyNewManager> FFormApplyManager;
    TPageControlFrame* FPageFrame = nullptr;
    platform::TDateTime FProducerApprovalStartTime;
    platform::TDateTime FProducerApprovalEndTime;

    QActionGroup* FacMain;
    QAction* FacSearch;
    QAction* FacExport;
    QAction* FactedtProducerApprovalTime;
    TLumoButtonedEdit* FedtProducerApprovalTime;
    TLumoDBGrid* FdbgrdhApplyData;
    TLumoDisplayModel* FApplyDataView;
    platform::TMemTableEh* FmtApplyData;
    platform::TMemTableEh* FmtExportCard;
    QWidget* FpnlPageControl;
};
