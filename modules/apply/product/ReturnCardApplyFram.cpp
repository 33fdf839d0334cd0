#include "modules/apply/product/ReturnCardApplyFram.h"
#include "shell/frames/LumoConnect.h"

#include "core/office/LumoExcelImport.h"
#include "core/office/LumoExcelOperation.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/apply/product/CardKindLinesModel.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/WriteResultFrm.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace LumoModuleWidgets;
using namespace CardApplyTexts;
using LumoFormApplyManagerNew::TLumoCardProductsContext;
using LumoPromptUtils::ShowInfo;
using platform::TDateTime;

namespace {

const QString ExcelFilter = QStringLiteral("Excel files (*.xlsx)|*.xlsx");
constexpr int MaxDeviceDigits = 9;
constexpr int ExportQuestionRows = 200;
constexpr int ShortTagCount = 5;

TLumoApplyKind ReturnCardKind(TLumoReturnCardType AType) {
    TLumoApplyKind kind;
    kind.ApplyType = atReturnApply;
    kind.TopicPattern = AType == BigCustomerReturnCard ? QStringLiteral("%s@%s（%s）@大客户退锁申请")
                                                        : QStringLiteral("%s@%s（%s）@退锁申请");
    kind.StoreCatchesExceptions = false;
    kind.SubmitCatchesExceptions = false;
    kind.FetchIdAfterSubmit = true;
    return kind;
}

TLumoReturnCardType TypeOfContext(TBaseFrameContext* AContext) {
    auto* context = dynamic_cast<TReturnCardApplyFrameContext*>(AContext);
    return context ? context->ReturnCardType() : NomarlReturnCard;
}

// The drop-down of the "card_state" column: the approver's states by name, stored by ordinal.
class TCardStateDelegate : public QStyledItemDelegate {
public:
    TCardStateDelegate(const QStringList* APickList, const QStringList* AKeyList, QObject* parent)
        : QStyledItemDelegate(parent), FPickList(APickList), FKeyList(AKeyList) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        combo->addItems(*FPickList);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString key = index.data(Qt::EditRole).toString();
        static_cast<QComboBox*>(editor)->setCurrentIndex(int(FKeyList->indexOf(key)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const int chosen = static_cast<QComboBox*>(editor)->currentIndex();
        if (chosen >= 0 && chosen < FKeyList->size())
            model->setData(index, FKeyList->at(chosen).toInt(), Qt::EditRole);
    }

private:
    const QStringList* FPickList;
    const QStringList* FKeyList;
};

} // namespace

TLumoWorkFlowType TReturnCardApplyFrame::ReturnWorkFlowType(TLumoReturnCardType AType) {
    return AType == BigCustomerReturnCard ? wfBigReturnCardApply : wfReturnCardApply;
}

QString TReturnCardApplyFrame::CardCondition(TLumoReturnCardType AType) {
    if (AType == BigCustomerReturnCard)
        return QStringLiteral("card_state_id in (%1)").arg(int(dstStopUse));
    QStringList states;
    for (TLumoDeviceStateType state : {dstInit, dstInRoad, dstUse, dstInStorage, dstTrial, dstOther, dstProblemDevice,
                                       dstWaitingForRecovery, dstCanAgainUse, dstLost})
        states << QString::number(int(state));
    return QStringLiteral("card_state_id in (%1)").arg(states.join(QLatin1Char(',')));
}

TLumoDeviceStateTypeSet TReturnCardApplyFrame::ImportStates(TLumoReturnCardType AType) {
    if (AType == BigCustomerReturnCard)
        return {dstStopUse};
    return {dstInStorage, dstUse,           dstLost,     dstTrial, dstOther, dstProblemDevice, dstWaitingForRecovery,
            dstCanAgainUse};
}

TLumoDeviceStateType TReturnCardApplyFrame::PresetState(TLumoReturnCardType AType) {
    return AType == BigCustomerReturnCard ? dstTemporaryStorage : dstReturnCard;
}

QList<TLumoDeviceStateType> TReturnCardApplyFrame::ApproverStates(TLumoReturnCardType AType) {
    if (AType == BigCustomerReturnCard)
        return {dstInit, dstProblemDevice, dstTemporaryStorage};
    return {dstInit, dstReturnCard, dstDamage, dstProblemDevice};
}

bool TReturnCardApplyFrame::ReadDeviceNumFile(const QString& AFileName, QStringList& ADeviceNums,
                                              QStringList& ARefused) {
    ADeviceNums.clear();
    ARefused.clear();
    for (const QString& text : TLumoExcelImport::ReadDeviceNumTexts(AFileName)) {
        const auto digits = std::count_if(text.begin(), text.end(),
                                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        if (digits > MaxDeviceDigits)
            return false;
        TLumoDeviceNumRec rec;
        if (ParseDeviceNum(text, rec))
            ADeviceNums << QString::number(rec.Counter);
        else
            ARefused << text;
    }
    return true;
}

QString TReturnCardApplyFrame::JoinTags(const QStringList& ATags, int ACount) {
    if (ACount <= 0)
        return ATags.join(QLatin1Char(';'));
    QString text = ATags.mid(0, ACount).join(QLatin1Char(';'));
    if (ATags.size() > ACount)
        text += QStringLiteral(" 等");
    return text;
}

void TReturnCardApplyFrame::ImportResultTexts(int ACardCount, const QList<TLumoDataCheckResultInfo>& ARefusals,
                                              QString& AShort, QString& AFull) {
    AFull = QStringLiteral("导入成功 %1 个锁号，导入失败 %2 个锁号。").arg(ACardCount).arg(ARefusals.size());
    AShort = AFull;
    if (ARefusals.isEmpty())
        return;
    AFull += QStringLiteral("失败原因：");
    AShort = AFull;
    const QStringList categories = {QStringLiteral("锁号问题"), QStringLiteral("锁状态问题"), QStringLiteral("无权限问题")};
    QList<QStringList> tags(categories.size());
    for (const TLumoDataCheckResultInfo& refusal : ARefusals)
        for (int i = 0; i < categories.size(); ++i)
            if (refusal.ErrorMessage.compare(categories.at(i), Qt::CaseInsensitive) == 0)
                tags[i] << refusal.Tag;
    for (int i = 0; i < categories.size(); ++i) {
        if (tags.at(i).isEmpty())
            continue;
        const QString head = QStringLiteral("\r\n") + categories.at(i) + QStringLiteral("：");
        AFull += head + JoinTags(tags.at(i), 0);
        AShort += head + JoinTags(tags.at(i), ShortTagCount);
    }
}

TReturnCardApplyFrame::TReturnCardApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TReturnCardApplyFrame(owner, context, TypeOfContext(context)) {}

TReturnCardApplyFrame::TReturnCardApplyFrame(QWidget* owner, TBaseFrameContext* context, TLumoReturnCardType AType)
    : TLumoApplyFrame(owner, context, ReturnCardKind(AType)), FReturnCardType(AType) {
    FacImport = NewAction(acMain(), "acImport", QStringLiteral("导入"));
    FacImportTemplate = NewAction(acMain(), "acImportTemplate", QStringLiteral("下载导入模板"));
    FacExport = NewAction(acMain(), "acExport", QStringLiteral("导出"));
    FedtApplicant = NewEdit(this, "edtApplicant");
    SetEditorReadOnly(FedtApplicant, true);
    AddHeaderField(QStringLiteral("申请人："), FedtApplicant);
    AddHeaderField(QStringLiteral("部门："), edtDepartment());

    auto* cardsBar = new QHBoxLayout;
    cardsBar->addWidget(NewToolButton(this, "btnAdd", acAdd()));
    cardsBar->addWidget(NewToolButton(this, "btnDel", acDel()));
    cardsBar->addWidget(NewToolButton(this, "btnImport", FacImport));
    cardsBar->addWidget(NewToolButton(this, "btnImportTemplate", FacImportTemplate));
    cardsBar->addWidget(NewToolButton(this, "btnExport", FacExport));
    cardsBar->addStretch(1);
    BodyLayout()->addLayout(cardsBar);

    FmtCards = LumoApplyLines::NewLineTable(this, "mtCards",
                                            {{"selected", platform::ftBoolean, ""},
                                             {"num", platform::ftInteger, "序号"},
                                             {"card_devicenum", platform::ftString, "锁号"},
                                             {"card_use", platform::ftInteger, "锁用途"},
                                             {"card_type", platform::ftInteger, "锁类型"},
                                             {"estimate_return_time", platform::ftDateTime, "预计归还时间"},
                                             {"product_count", platform::ftInteger, "产品数"},
                                             {"card_state", platform::ftInteger, "锁状态"},
                                             {"remark", platform::ftString, "备注"},
                                             {"card_id", platform::ftInteger},
                                             {"recover_data", platform::ftBoolean}});
    FCardsView = new TCardKindLinesModel(FmtCards, this);
    auto intOf = [this](const QModelIndex& i) { return int(FmtCards->AsInteger(i.row(), i.column())); };
    FCardsView->SetColumnText(colCardUse, [this, intOf](const QModelIndex& i) {
        return FmtCards->RecordCount() > 0 ? DeviceUseNames()[intOf(i)] : QString();
    });
    FCardsView->SetCardTypeColumn(FmtCards, colCardType);
    FCardsView->SetColumnText(colReturnTime, [this](const QModelIndex& i) {
        const TDateTime value = FmtCards->AsDateTime(i.row(), i.column());
        return FmtCards->IsNull(i.row(), i.column()) || value.Value() <= 0.1 ? QString()
                                                                               : value.Format(QStringLiteral("yyyy-mm-dd"));
    });
    FCardsView->SetColumnText(colCardState, [this, intOf](const QModelIndex& i) {
        return FmtCards->IsNull(i.row(), i.column()) ? QString() : ReturnDeviceStateTypeNames()[intOf(i)];
    });
    for (int column : {colProductCount, colCardState})
        FCardsView->SetColumnColor(column, [this](const QModelIndex&) {
            return FmtCards->RecordCount() > 0 ? QColor(Qt::blue) : QColor();
        });
    FCardsView->SetEditableColumns({colRemark});
    FCardsView->SetRemarkColumn(FmtCards, colRemark);
    FdgCards = new TLumoDBGrid(this);
    FdgCards->setObjectName(QStringLiteral("dgCards"));
    FdgCards->setModel(FCardsView);
    FdgCards->setItemDelegateForColumn(colCardState,
                                       new TCardStateDelegate(&FCardStatePickList, &FCardStateKeyList, FdgCards));
    for (int hidden : {colCardId, colRecoverData})
        FdgCards->setColumnHidden(hidden, true);
    BodyLayout()->addWidget(FdgCards, 1);

    FmmoReasonContent = NewMemo(this, "mmoReasonContent");
    BodyLayout()->addWidget(NewLabel(this, QStringLiteral("申请理由：")));
    BodyLayout()->addWidget(FmmoReasonContent);
    FpnlReasonRemark = NewRemarkPanel(this, "pnlReasonRemark", "memReasonRemark", FmemReasonRemark, &FlblRemark);
    FlblRemark->setObjectName(QStringLiteral("lblRemark"));
    BodyLayout()->addWidget(FpnlReasonRemark);

    // The product manager's agree first checks the states the approver chose.
    disconnect(acAgree(), &QAction::triggered, this, nullptr);
    LumoConnect(acAgree(), &QAction::triggered, this, &TReturnCardApplyFrame::Agree);
    LumoConnect(acAdd(), &QAction::triggered, this, &TReturnCardApplyFrame::PickCards);
    LumoConnect(acDel(), &QAction::triggered, this, &TReturnCardApplyFrame::DeleteCheckedCards);
    LumoConnect(FacImport, &QAction::triggered, this, &TReturnCardApplyFrame::ImportCards);
    LumoConnect(FacImportTemplate, &QAction::triggered, this, &TReturnCardApplyFrame::DownloadTemplate);
    LumoConnect(FacExport, &QAction::triggered, this, &TReturnCardApplyFrame::ExportCards);
    auto* editors = new TLumoGridEditorDelegate(FdgCards);
    editors->SetColumnEditor(
        colProductCount, TLumoCellEditor::Button([this](int row) { dgCardsColumns6EditButtonClick(row); }));
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        LumoConnect(FmtCards, signal, this, &TReturnCardApplyFrame::acMainUpdate);
    LumoConnect(FmtCards, &QAbstractItemModel::modelReset, this, &TReturnCardApplyFrame::acMainUpdate);
}

TReturnCardApplyFrame::~TReturnCardApplyFrame() = default;

void TReturnCardApplyFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    FCacheDeviceId.clear();
    FDataQueryManager = std::make_unique<TLumoDataQueryManager>();
    if (ContextAs<TReturnCardApplyFrameContext>())
        FReturnCardType = TypeOfContext(Context());
}

void TReturnCardApplyFrame::DoDestroy() {
    FDataQueryManager.reset();
    TLumoApplyFrame::DoDestroy();
}

void TNormalReturnCardApplyFrame::DoCreate() {
    TReturnCardApplyFrame::DoCreate();
    FReturnCardType = NomarlReturnCard;
    FApplyMode = amNew;
}

void TBigCustomReturnCardApplyFrame::DoCreate() {
    TReturnCardApplyFrame::DoCreate();
    FReturnCardType = BigCustomerReturnCard;
    FApplyMode = amNew;
}

void TReturnCardApplyFrame::InitKindUI() {
    FmemReasonRemark->SetTextHint(MemoHint);
    FmmoReasonContent->SetTextHint(MemoHint);
    LumoApplyLines::BindCheckColumn(FdgCards, FmtCards);
}

void TReturnCardApplyFrame::HideApprovalRemark() {
    for (QWidget* widget : {static_cast<QWidget*>(FmemReasonRemark), static_cast<QWidget*>(FlblRemark), FpnlReasonRemark})
        widget->setVisible(false);
}

void TReturnCardApplyFrame::InitNewUI() {
    TLumoApplyFrame::InitNewUI();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    FedtApplicant->setText(session->UserName());
    SetTag(FedtApplicant, session->UserId());
    HideApprovalRemark();
    FdgCards->setColumnHidden(colCardState, true);
}

void TReturnCardApplyFrame::InitEditUI() {
    TLumoApplyFrame::InitEditUI();
    FdgCards->setColumnHidden(colCardState, true);
    SetEditorReadOnly(FmmoReasonContent, false);
    HideApprovalRemark();
}

void TReturnCardApplyFrame::InitApprovalUI() {
    TLumoApplyFrame::InitApprovalUI();
    const bool awaiting =
        FApplyStateContext.ApplyState == asSubmit || FApplyStateContext.ApplyState == asInApproval;
    if (awaiting)
        FillCardStatePickList();
    FCardsView->SetEditableColumns(awaiting ? QList<int>{colCardState} : QList<int>{});
    SetActionsVisible({acSubmit(), acStore(), acAdd(), acDel(), FacImport, FacImportTemplate, acRevoke(), acCopy(),
                       acUse()},
                      false);
    SetEditorReadOnly(FmmoReasonContent, true);
    FdgCards->setColumnHidden(colCardState, false);
    FdgCards->SetShowChecked(false);
    FdgCards->setColumnHidden(colSelected, true);
}

void TReturnCardApplyFrame::InitViewUI() {
    TLumoApplyFrame::InitViewUI();
    FCardsView->SetEditableColumns({});
    SetActionsVisible({acSubmit(), acStore(), acAgree(), acReject(), acAdd(), acDel(), FacImport, FacImportTemplate},
                      false);
    FdgCards->setColumnHidden(colCardState, true);
    FdgCards->SetShowChecked(false);
    FdgCards->setColumnHidden(colSelected, true);
    SetEditorReadOnly(FmmoReasonContent, true);
    HideApprovalRemark();
}

void TReturnCardApplyFrame::FillCardStatePickList() {
    FCardStatePickList.clear();
    FCardStateKeyList.clear();
    for (TLumoDeviceStateType state : ApproverStates(FReturnCardType)) {
        FCardStatePickList << ReturnDeviceStateTypeNames()[state];
        FCardStateKeyList << QString::number(int(state));
    }
}

bool TReturnCardApplyFrame::LoadApply() {
    if (!FFormApplyManager->GetReturnCardApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    edtFormNum()->setText(FApplyContext.FormNum);
    edtTopic()->setText(FApplyContext.Topic);
    edtApplyTime()->setText(FApplyContext.ApplyTime.ToWireText());
    FedtApplicant->setText(FApplyContext.Applicant);
    SetTag(FedtApplicant, FApplyContext.ApplicantId);
    edtDepartment()->setText(FApplyContext.Department);
    FmmoReasonContent->setPlainText(FApplyContext.Reason);
    const bool awaiting =
        FApplyStateContext.ApplyState == asSubmit || FApplyStateContext.ApplyState == asInApproval;
    FmtCards->BeginUpdate();
    FmtCards->EmptyTable();
    for (const TLumoCardProductsContext& line : FApplyContext.CardList) {
        const int row = FmtCards->AppendRow();
        FmtCards->SetInteger(row, colCardId, line.CardId);
        FmtCards->SetText(row, colDeviceNum, line.DeviceNum);
        FmtCards->SetInteger(row, colCardType, line.CardType);
        FmtCards->SetDateTime(row, colReturnTime, line.ReturnTime);
        FmtCards->SetInteger(row, colProductCount, line.ProductCount);
        FmtCards->SetText(row, colRemark, line.Remark);
        FmtCards->SetInteger(row, colCardUse, line.CardUse);
        FmtCards->SetInteger(row, colCardState, awaiting ? PresetState(FReturnCardType) : line.CardState);
        FmtCards->SetBoolean(row, colSelected, false);
    }
    FmtCards->EndUpdate();
    RenumberCards();
    return true;
}

bool TReturnCardApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoReturnCardApplyContext reloaded;
    return FFormApplyManager->GetReturnCardApply(FApplyId, reloaded, AStateContext);
}

void TReturnCardApplyFrame::RenumberCards() {
    FCacheDeviceId = TCardKindLinesModel::RenumberCards(*FmtCards, colCardId);
}

void TReturnCardApplyFrame::PickCards() {
    QList<TLumoCardInfo> cards;
    if (TCardSelectByOwnerFrame::Execute(true, TLumoSessionManager::Instance()->UserId(),
                                         CardCondition(FReturnCardType), cards, false, false, gduGeneric))
        AddCards(cards);
}

void TReturnCardApplyFrame::AddCards(const QList<TLumoCardInfo>& ACards) {
    for (const TLumoCardInfo& card : ACards) {
        if (FCacheDeviceId.contains(QString::number(card.CardId)))
            continue;
        const int row = FmtCards->AppendRow();
        FmtCards->SetInteger(row, colCardId, card.CardId);
        FmtCards->SetText(row, colDeviceNum, card.DeviceNum);
        FmtCards->SetInteger(row, colCardUse, card.DeviceUse);
        FmtCards->SetInteger(row, colCardType, card.DeviceType);
        FmtCards->SetDateTime(row, colReturnTime,
                              card.ReturnTime.Value() < 0.1 ? TDateTime(UnsetReturnTime) : card.ReturnTime);
        FmtCards->SetInteger(row, colProductCount, card.ProductCount);
        FmtCards->SetInteger(row, colCardState, card.CardState);
        FmtCards->SetBoolean(row, colSelected, false);
        FmtCards->SetBoolean(row, colRecoverData, card.UseRecoverTable);
        FCacheDeviceId << QString::number(card.CardId);
    }
    RenumberCards();
}

void TReturnCardApplyFrame::DeleteCheckedCards() {
    if (LumoApplyLines::DeleteCheckedRows(*FmtCards))
        RenumberCards();
}

void TReturnCardApplyFrame::ImportCards() {
    QString fileName;
    if (!ExecuteOpenDialog(this, QStringLiteral(".xlsx"), ExcelFilter, fileName))
        return;
    QStringList deviceNums;
    QStringList unreadable;
    if (!ReadDeviceNumFile(fileName, deviceNums, unreadable)) {
        ShowInfo(QStringLiteral("导入的锁号数字位数不能超过9位，请修改后重新导入"));
        return;
    }
    QList<TLumoCardInfo> cards;
    QList<TLumoDataCheckResultInfo> refusals;
    FDataQueryManager->CheckDeviceState(true, TLumoSessionManager::Instance()->UserId(), deviceNums,
                                        ImportStates(FReturnCardType), cards, refusals);
    // A text that is no card number is refused here, under the same heading the server uses.
    for (const QString& text : unreadable)
        refusals << TLumoDataCheckResultInfo{QStringLiteral("锁号问题"), 0, text};
    AddCards(cards);
    ShowImportResult(cards, refusals);
}

void TReturnCardApplyFrame::ShowImportResult(const QList<TLumoCardInfo>& ACards,
                                             const QList<TLumoDataCheckResultInfo>& ARefusals) {
    QString shortText;
    QString fullText;
    ImportResultTexts(int(ACards.size()), ARefusals, shortText, fullText);
    TWriteResultForm::Execute(shortText, fullText);
}

void TReturnCardApplyFrame::DownloadTemplate() {
    QString fileName = QStringLiteral("退锁导入模板");
    if (!ExecuteSaveDialog(this, QStringLiteral(".xlsx"), ExcelFilter, fileName))
        return;
    bool saved = false;
    try {
        TLumoDataQueryManager manager;
        QByteArray bytes;
        if (manager.DownLoadTemplateFile(ttReturnCardTemplate, bytes)) {
            SaveStringToFile(fileName, bytes);
            saved = true;
        }
    } catch (...) {
        saved = false;
    }
    ShowInfo(saved ? QStringLiteral("下载模板文件成功！") : QStringLiteral("下载模板文件失败！"));
}

void TReturnCardApplyFrame::ExportCards() {
    const int rows = FmtCards->RecordCount();
    if (rows > ExportQuestionRows &&
        LumoPromptUtils::ShowConfirm(QStringLiteral("当前记录高达 %1 条，处理速度可能较慢，是否继续？").arg(rows)) != IDYES)
        return;
    QString fileName;
    if (!ExecuteSaveDialog(nullptr, QStringLiteral(".xlsx"), ExcelFilter, fileName))
        return;
    FacExport->setEnabled(false);
    GetFormService()->BeginProgress(QStringLiteral("导出过程可能需要一些时间，请稍等..."));
    auto finish = [this] {
        GetFormService()->EndProgress();
        FacExport->setEnabled(true);
    };
    try {
        TLumoExcelOperation::Execute(*FmtCards, fileName, etCardReturnExport);
    } catch (...) {
        // A failed export reports only its error: no file was written.
        finish();
        throw;
    }
    finish();
    ShowInfo(QStringLiteral("导出完成，共 %1 条记录！").arg(rows));
}

void TReturnCardApplyFrame::dgCardsColumns6EditButtonClick(int ARow) {
    if (ARow < 0 || ARow >= FmtCards->RecordCount())
        return;
    if (FmtCards->AsBoolean(ARow, colRecoverData)) {
        TProductDataViewFrame::Execute({}, pttDate, false);
        return;
    }
    TLumoDataQueryManager manager;
    QList<TLumoProductInfo> products;
    if (manager.GetProductList(pmCardId, QString::number(FmtCards->AsInteger(ARow, colCardId)), products))
        TProductDataViewFrame::Execute(products, pttDate, false);
}

bool TReturnCardApplyFrame::ValidateApply(QString& AMessage) {
    AMessage.clear();
    if (FmtCards->RecordCount() == 0)
        AMessage = Incomplete(QStringLiteral("锁数据"));
    else if (FmmoReasonContent->toPlainText().length() > ReasonMaxLength)
        AMessage = RemarkTooLong;
    return AMessage.isEmpty();
}

void TReturnCardApplyFrame::GatherApply() {
    FApplyContext.FormNum = edtFormNum()->text();
    FApplyContext.Topic = edtTopic()->text();
    TDateTime applyTime;
    TDateTime::TryParseWireText(edtApplyTime()->text(), applyTime);
    FApplyContext.ApplyTime = applyTime;
    FApplyContext.Applicant = FedtApplicant->text();
    FApplyContext.ApplicantId = Tag(FedtApplicant);
    FApplyContext.Department = edtDepartment()->text();
    FApplyContext.Reason = FmmoReasonContent->toPlainText();
    FApplyContext.WorkFlowType = ReturnWorkFlowType(FReturnCardType);
    FApplyContext.CardList.clear();
    for (int row = 0; row < FmtCards->RecordCount(); ++row) {
        TLumoCardProductsContext line;
        line.CardId = int(FmtCards->AsInteger(row, colCardId));
        line.CardType = TLumoDeviceType(FmtCards->AsInteger(row, colCardType));
        line.CardUse = TLumoDeviceUse(FmtCards->AsInteger(row, colCardUse));
        line.Remark = FmtCards->AsString(row, colRemark);
        line.DeviceNum = FmtCards->AsString(row, colDeviceNum);
        line.ReturnTime = FmtCards->AsDateTime(row, colReturnTime);
        line.ProductCount = int(FmtCards->AsInteger(row, colProductCount));
        line.CardState = TLumoDeviceStateType(FmtCards->AsInteger(row, colCardState));
        FApplyContext.CardList.append(line);
    }
}

bool TReturnCardApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    AApplyId.clear();
    FApplyContext.FormActionType = AAction;
    FApplyContext.ReturnCardType = FReturnCardType;
    return FFormApplyManager->ReturnCardApply(FApplyContext);
}

bool TReturnCardApplyFrame::CollectCardStates(QList<TLumoCardInfo>& ACards) const {
    ACards.clear();
    const QList<TLumoDeviceStateType> allowed = ApproverStates(FReturnCardType);
    for (int row = 0; row < FmtCards->RecordCount(); ++row) {
        if (FmtCards->IsNull(row, colCardState) ||
            !allowed.contains(TLumoDeviceStateType(FmtCards->AsInteger(row, colCardState))))
            return false;
        TLumoCardInfo card;
        card.CardId = int(FmtCards->AsInteger(row, colCardId));
        card.CardState = TLumoDeviceStateType(FmtCards->AsInteger(row, colCardState));
        ACards.append(card);
    }
    return true;
}

void TReturnCardApplyFrame::Agree() {
    QList<TLumoCardInfo> cards;
    if (FApplyStateContext.NextApproverRoleType == urProductManager && !CollectCardStates(cards)) {
        ShowInfo(QStringLiteral("请首先设置锁状态"));
        return;
    }
    PostApproval(atAgree);
}

std::unique_ptr<TLumoWireObject> TReturnCardApplyFrame::NewExtendData(TLumoActionType AAction) {
    QList<TLumoCardInfo> cards;
    if (AAction != atAgree || FApplyStateContext.NextApproverRoleType != urProductManager || !CollectCardStates(cards))
        return nullptr;
    auto data = std::make_unique<LumoDataIntfsNew::TLumoReturnCardApplyCard>();
    data->SetApplyID(FApplyId);
    for (const TLumoCardInfo& card : cards)
        data->CardList().Add().LoadFromCardRecord(card);
    return data;
}

void TReturnCardApplyFrame::CopyKindParams(TBaseApplyFrameContext& AContext) const {
    if (auto* context = dynamic_cast<TReturnCardApplyFrameContext*>(&AContext))
        context->SetReturnCardType(FReturnCardType);
}

QString TReturnCardApplyFrame::ApprovalRemark() const { return FmemReasonRemark->toPlainText(); }

void TReturnCardApplyFrame::LockApprovalActions() {
    SetActionsEnabled({acAgree(), acReject()}, false);
    SetEditorReadOnly(FmemReasonRemark, true);
    FCardsView->SetEditableColumns({});
}

void TReturnCardApplyFrame::LockSubmittedForm() {
    SetActionsEnabled({acSubmit(), acStore(), acAdd(), acDel(), acCopy(), FacImport, FacImportTemplate}, false);
    SetEditorReadOnly(FmmoReasonContent, true);
    FdgCards->SetShowChecked(false);
    FdgCards->setColumnHidden(colSelected, true);
}

void TReturnCardApplyFrame::acMainUpdate() {
    const bool rows = FmtCards->RecordCount() > 0;
    FdgCards->SetShowChecked(rows && !FSubmited && (FApplyMode == amNew || FApplyMode == amEdit));
    acDel()->setEnabled(rows && !FSubmited);
}
