#pragma once

#include "modules/apply/LumoLineRecords.h"
#include "modules/apply/LumoLinesApplyFram.h"

#include <QList>
#include <QStringList>

class QLabel;
class QWidget;
class TLumoDBGrid;
class TLumoDataQueryManager;
class TMemo;

class TReturnCardApplyFrameContext : public TBaseApplyFrameContext {
public:
    using TBaseApplyFrameContext::TBaseApplyFrameContext;
    TLumoReturnCardType ReturnCardType() const { return FReturnCardType; }
    void SetReturnCardType(TLumoReturnCardType value) { FReturnCardType = value; }

private:
    TLumoReturnCardType FReturnCardType = NomarlReturnCard;
};

// The application to return cards to stock, normal or big customer. Cards come from the holder's
// card picker or from an .xlsx list of device numbers the server checks; at the product manager's
// step the approver sets each card's new state.
class TReturnCardApplyFrame : public TLumoLinesApplyFrame {
    Q_OBJECT

public:
    using TLumoReturnCardApplyContext = LumoFormApplyManagerNew::TLumoReturnCardApplyContext;
    using TLumoCardProductsContext = LumoFormApplyManagerNew::TLumoCardProductsContext;

    enum TCardColumn {
        colSelected,
        colNum,
        colDeviceNum,
        colCardUse,
        colCardType,
        colReturnTime,
        colProductCount,
        colCardState,
        colRemark,
        colCardId,
        colRecoverData
    };

    // What differs between the two kinds of return.
    static TLumoWorkFlowType ReturnWorkFlowType(TLumoReturnCardType AType);
    static QString CardCondition(TLumoReturnCardType AType);
    static TLumoDeviceStateTypeSet ImportStates(TLumoReturnCardType AType);
    static TLumoDeviceStateType PresetState(TLumoReturnCardType AType);
    static QList<TLumoDeviceStateType> ApproverStates(TLumoReturnCardType AType);

    // Column A of the list's first sheet as device counters; false (the too-long mark) at the first
    // text with more than 9 digits. A text that is no card number goes to ARefused as it was typed,
    // never to the server as some other counter. Raises for a file that is not a workbook.
    static bool ReadDeviceNumFile(const QString& AFileName, QStringList& ADeviceNums, QStringList& ARefused);
    // The first n items each followed by ";" without the last, " 等" when more remain; n = 0: all.
    static QString JoinTags(const QStringList& ATags, int ACount);
    // The short and the full text of an import's result.
    static void ImportResultTexts(int ACardCount, const QList<TLumoDataCheckResultInfo>& ARefusals, QString& AShort,
                                  QString& AFull);

    TLumoReturnCardType ReturnCardType() const { return FReturnCardType; }
    const TLumoReturnCardApplyContext& ApplyContext() const { return FApplyContext; }
    const QStringList& CacheDeviceId() const { return FCacheDeviceId; }
    const QStringList& CardStatePickList() const { return FCardStatePickList; }
    const QStringList& CardStateKeyList() const { return FCardStateKeyList; }

    TMemo* mmoReasonContent() const { return FReasonMemo; }
    TMemo* memReasonRemark() const { return FRemarkMemo; }
    QLabel* lblRemark() const { return FlblRemark; }
    QWidget* pnlReasonRemark() const { return FpnlRemark; }
    TLumoDBGrid* dgCards() const { return LinesGrid(); }
    platform::TMemTableEh* mtCards() const { return Lines(); }
    QAction* acImport() const { return FacImport; }
    QAction* acImportTemplate() const { return FacImportTemplate; }
    QAction* acExport() const { return FacExport; }

    void PickCards();
    void AddCards(const QList<TLumoCardInfo>& ACards);
    void DeleteCheckedCards();
    void ImportCards();
    void DownloadTemplate();
    void ExportCards();
    void dgCardsColumns6EditButtonClick(int ARow);
    ~TReturnCardApplyFrame() override;

protected:
    TReturnCardApplyFrame(QWidget* owner, TBaseFrameContext* context);
    TReturnCardApplyFrame(QWidget* owner, TBaseFrameContext* context, TLumoReturnCardType AType);
    void DoCreate() override;
    void DoDestroy() override;
    void InitNewUI() override;
    void InitEditUI() override;
    void InitApprovalUI() override;
    void InitViewUI() override;
    bool LoadApply() override;
    bool ReloadApplyState(TLumoApplyStateContext& AStateContext) override;
    void GatherApply() override;
    bool ValidateApply(QString& AMessage) override;
    bool FileApply(TLumoFormActionType AAction, QString& AApplyId) override;
    TLumoWorkFlowType ApplyWorkFlowType() const override { return FApplyContext.WorkFlowType; }
    int OwnerId() const override { return FApplyContext.ApplicantId; }
    int ApplyChildType() const override { return int(FReturnCardType); }
    std::unique_ptr<TLumoWireObject> NewExtendData(TLumoActionType AAction) override;
    void CopyKindParams(TBaseApplyFrameContext& AContext) const override;
    void LockApprovalActions() override;
    void LockSubmittedForm() override;

    TLumoReturnCardType FReturnCardType = NomarlReturnCard;

private:
    void Agree();
    bool CollectCardStates(QList<TLumoCardInfo>& ACards) const;
    void FillCardStatePickList();
    void RenumberCards();
    void ShowImportResult(const QList<TLumoCardInfo>& ACards, const QList<TLumoDataCheckResultInfo>& ARefusals);
    void HideApprovalRemark();

    const LumoApplyLines::TLumoLineColumns<TLumoCardProductsContext> FColumns;
    TLumoReturnCardApplyContext FApplyContext;
    std::unique_ptr<TLumoDataQueryManager> FDataQueryManager;
    QStringList FCacheDeviceId;
    QStringList FCardStatePickList;
    QStringList FCardStateKeyList;

    QLabel* FlblRemark;
    QAction* FacImport;
    QAction* FacImportTemplate;
    QAction* FacExport;
};

// The menu's normal return.
class TNormalReturnCardApplyFrame : public TReturnCardApplyFrame {
    Q_OBJECT

protected:
    TNormalReturnCardApplyFrame(QWidget* owner, TBaseFrameContext* context)
        : TReturnCardApplyFrame(owner, context, NomarlReturnCard) {}
    void DoCreate() override;
};

// The menu's big-customer return.
class TBigCustomReturnCardApplyFrame : public TReturnCardApplyFrame {
    Q_OBJECT

protected:
    TBigCustomReturnCardApplyFrame(QWidget* owner, TBaseFrameContext* context)
        : TReturnCardApplyFrame(owner, context, BigCustomerReturnCard) {}
    void DoCreate() override;
};
