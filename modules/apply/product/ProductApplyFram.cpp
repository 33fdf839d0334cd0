#include "modules/apply/product/ProductApplyFram.h"
#include "shell/frames/LumoConnect.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/query/LumoDataQueryManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/LumoApplyLines.h"
#include "modules/apply/LumoProductUtils.h"
#include "modules/apply/product/CardKindLinesModel.h"
#include "modules/pickers/CardSelectByOwnerFram.h"
#include "modules/pickers/UserSelectFram.h"
#include "modules/pickers/product/ProductDataViewFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoGridEditors.h"
#include "shell/controls/LumoMemo.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using namespace CardApplyTexts;
using LumoPromptUtils::ShowInfo;
using platform::TDateTime;

namespace {

TLumoApplyKind ProductKind() {
    TLumoApplyKind kind;
    kind.ApplyType = atProductApply;
    kind.TopicPattern = QStringLiteral("%s@%s（%s）@增删产品申请");
    kind.StoreCatchesExceptions = false;
    kind.SubmitCatchesExceptions = true;
    kind.FetchIdAfterSubmit = false;
    return kind;
}

// A typed return time: the wire text, a date with "-" or "/", or a date-time value.
bool ParseReturnTime(const QVariant& AValue, TDateTime& AResult) {
    if (AValue.metaType().id() == QMetaType::QDateTime || AValue.metaType().id() == QMetaType::QDate) {
        const QDateTime value = AValue.toDateTime();
        if (!value.isValid())
            return false;
        AResult = TDateTime::FromQDateTime(value);
        return true;
    }
    const QString text = AValue.toString().trimmed();
    if (TDateTime::TryParseWireText(text, AResult) && AResult.Value() != 0.0)
        return true;
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd"),
                                  QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy/MM/dd hh:mm:ss")}) {
        const QDateTime value = QDateTime::fromString(text, format);
        if (value.isValid()) {
            AResult = TDateTime::FromQDateTime(value);
            return true;
        }
    }
    return false;
}

int TopLevelCount(const QList<TLumoProductInfo>& AProducts) {
    int count = 0;
    for (const TLumoProductInfo& product : AProducts)
        if (product.ParentCode.isEmpty())
            ++count;
    return count;
}

} // namespace

TLumoWorkFlowType TProductApplyFrame::SubmitWorkFlowType(TLumoDeviceUse ACardUse, bool AIsUserBranch) {
    if (ACardUse == gduPresent)
        return AIsUserBranch ? wfOperateProduct4Apply : wfOperateProduct2Apply;
    return AIsUserBranch ? wfOperateProduct3Apply : wfOperateProduct1Apply;
}

QString TProductApplyFrame::CardCondition(TLumoDeviceUse ACardUse) {
    const int state = ACardUse == gduPresent ? int(dstOther) : int(dstUse);
    return QStringLiteral("card_use in (%1) and card_state_id in (%2)").arg(int(ACardUse)).arg(state);
}

TProductApplyFrame::TProductApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoApplyFrame(owner, context, ProductKind()) {
    FacBatchProduct = NewAction(acMain(), "acBatchProduct", QStringLiteral("批量添加产品"));
    FedtApplicant = NewEdit(this, "edtApplicant");
    SetEditorReadOnly(FedtApplicant, true);
    FcbCardUse = NewCombo(this, "cbCardUse");
    FbedtDepartmentManager = NewButtonedEdit(this, "bedtDepartmentManager");
    FbedtManager = NewButtonedEdit(this, "bedtManager");
    AddHeaderField(QStringLiteral("申请人："), FedtApplicant);
    AddHeaderField(QStringLiteral("部门："), edtDepartment());
    AddHeaderField(QStringLiteral("部门经理："), FbedtDepartmentManager);
    AddHeaderField(QStringLiteral("锁用途："), FcbCardUse);
    AddHeaderField(QString(), FbedtManager);
    FlblManager = qobject_cast<QLabel*>(HeaderLayout()->itemAt(HeaderLayout()->count() - 2)->widget());
    FlblManager->setObjectName(QStringLiteral("lblManager"));

    auto* cardsBar = new QHBoxLayout;
    cardsBar->addWidget(NewToolButton(this, "btnAdd", acAdd()));
    cardsBar->addWidget(NewToolButton(this, "btnDel", acDel()));
    cardsBar->addWidget(NewToolButton(this, "btnBatchProduct", FacBatchProduct));
    cardsBar->addStretch(1);
    BodyLayout()->addLayout(cardsBar);

    FmtCards = LumoApplyLines::NewLineTable(this, "mtCards",
                                            {{"selected", platform::ftBoolean, ""},
                                             {"num", platform::ftInteger, "序号"},
                                             {"card_devicenum", platform::ftString, "锁号"},
                                             {"card_type", platform::ftInteger, "锁类型"},
                                             {"estimate_return_time", platform::ftDateTime, "归还时间"},
                                             {"product_count", platform::ftInteger, "产品数"},
                                             {"remark", platform::ftString, "备注"},
                                             {"card_id", platform::ftInteger, "编号"}});
    FCardsView = new TCardKindLinesModel(FmtCards, this);
    FCardsView->SetCardTypeColumn(FmtCards, colCardType);
    FCardsView->SetColumnText(colReturnTime, [this](const QModelIndex& i) {
        if (FmtCards->IsNull(i.row(), i.column()))
            return QString();
        const TDateTime value = FmtCards->AsDateTime(i.row(), i.column());
        return value.Value() > 0.1 ? value.ToWireText() : QString();
    });
    FCardsView->SetColumnColor(colProductCount, [this](const QModelIndex&) {
        return FmtCards->RecordCount() > 0 ? QColor(Qt::blue) : QColor();
    });
    FCardsView->SetEditableColumns({colReturnTime, colRemark});
    FCardsView->SetCellCheck(colReturnTime, [this](int row, const QVariant& value) { return CheckReturnTimeEdit(row, value); });
    FCardsView->SetRemarkColumn(FmtCards, colRemark);
    FdgCards = new TLumoDBGrid(this);
    FdgCards->setObjectName(QStringLiteral("dgCards"));
    FdgCards->setModel(FCardsView);
    FdgCards->setColumnHidden(colCardId, true);
    auto* editors = new TLumoGridEditorDelegate(FdgCards);
    editors->SetColumnEditor(colReturnTime, TLumoCellEditor::Date());
    editors->SetColumnEditor(
        colProductCount, TLumoCellEditor::Button([this](int row) { dgCardsColumns5EditButtonDown(row); }));
    BodyLayout()->addWidget(FdgCards, 1);

    FmemApplyReason = NewMemo(this, "memApplyReason");
    BodyLayout()->addWidget(NewLabel(this, QStringLiteral("申请理由：")));
    BodyLayout()->addWidget(FmemApplyReason);
    FpnlRemark = NewRemarkPanel(this, "pnlRemark", "memApplyRemark", FmemApplyRemark);
    BodyLayout()->addWidget(FpnlRemark);

    LumoConnect(acAdd(), &QAction::triggered, this, &TProductApplyFrame::PickCards);
    LumoConnect(acDel(), &QAction::triggered, this, &TProductApplyFrame::DeleteCheckedCards);
    LumoConnect(FacBatchProduct, &QAction::triggered, this, &TProductApplyFrame::BatchProduct);
    LumoConnect(FbedtManager->RightButton(), &QAction::triggered, this, &TProductApplyFrame::PickManager);
    LumoConnect(FbedtDepartmentManager->RightButton(), &QAction::triggered, this,
            &TProductApplyFrame::PickDepartmentManager);
    LumoConnect(FcbCardUse, &QComboBox::currentIndexChanged, this, &TProductApplyFrame::acMainUpdate);
    LumoConnect(FmtCards, &QAbstractItemModel::dataChanged, this, [this] {
        int count = 0;
        for (int row = 0; row < FmtCards->RecordCount(); ++row)
            count += FmtCards->AsBoolean(row, colSelected) ? 1 : 0;
        FCardSelectedCount = count;
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        LumoConnect(FmtCards, signal, this, &TProductApplyFrame::acMainUpdate);
    LumoConnect(FmtCards, &QAbstractItemModel::modelReset, this, &TProductApplyFrame::acMainUpdate);
}

TProductApplyFrame::~TProductApplyFrame() = default;

void TProductApplyFrame::DoCreate() {
    TLumoApplyFrame::DoCreate();
    FDataQueryManager = std::make_unique<TLumoDataQueryManager>();
    FManagerName.clear();
    FManagerId = 0;
    FCardSelectedCount = 0;
    if (TLumoSessionManager::Instance()->IsUserBranch()) {
        FManagerRole = urSalesServiceManager;
        FApplyContext.WorkFlowType = wfOperateProduct3Apply;
    } else {
        FManagerRole = urCEO;
        FApplyContext.WorkFlowType = wfOperateProduct1Apply;
    }
}

void TProductApplyFrame::DoDestroy() {
    FDataQueryManager.reset();
    TLumoApplyFrame::DoDestroy();
}

void TProductApplyFrame::InitKindUI() {
    LumoApplyLines::BindCheckColumn(FdgCards, FmtCards);
    TComboBoxHelper::Bind(FcbCardUse, 0);
    FmemApplyReason->SetTextHint(MemoHint);
    FmemApplyRemark->SetTextHint(MemoHint);
    FcbCardUse->clear();
    FcbCardUse->addItem(QStringLiteral("内部试用锁"), int(gduInsideAuthorized));
    FcbCardUse->addItem(QStringLiteral("外部体验锁"), int(gduPresent));
    FcbCardUse->setCurrentIndex(-1);
}

void TProductApplyFrame::InitUI() {
    TLumoApplyFrame::InitUI();
    ApplyManagerFromContext();
    acRefresh()->setVisible(false);
    acMainUpdate();
}

void TProductApplyFrame::InitNewUI() {
    TLumoApplyFrame::InitNewUI();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    FedtApplicant->setText(session->UserName());
    SetTag(FedtApplicant, session->UserId());
    FpnlRemark->setVisible(false);
    FcbCardUse->setCurrentIndex(0);
}

void TProductApplyFrame::InitEditUI() {
    TLumoApplyFrame::InitEditUI();
    SetEditorReadOnly(FmemApplyReason, false);
    FpnlRemark->setVisible(false);
    RenumberCards();
}

void TProductApplyFrame::LockEditors() {
    for (TLumoButtonedEdit* edit : {FbedtDepartmentManager, FbedtManager}) {
        edit->setEnabled(false);
        edit->SetButtonedReadOnly(true);
    }
    FcbCardUse->setEnabled(false);
    SetFieldColor(FcbCardUse, clInfoBk);
    FCardsView->SetEditableColumns({});
    FdgCards->SetShowChecked(false);
    FdgCards->setColumnHidden(colSelected, true);
    SetEditorReadOnly(FmemApplyReason, true);
}

void TProductApplyFrame::InitApprovalUI() {
    TLumoApplyFrame::InitApprovalUI();
    LockEditors();
    SetActionsVisible({acAdd(), acDel(), FacBatchProduct, acSubmit(), acStore(), acRevoke(), acCopy()}, false);
    RenumberCards();
}

void TProductApplyFrame::InitViewUI() {
    TLumoApplyFrame::InitViewUI();
    LockEditors();
    SetActionsVisible({acAdd(), acDel(), FacBatchProduct, acAgree(), acReject(), acSubmit(), acStore(), acUse()}, false);
    FpnlRemark->setVisible(false);
    RenumberCards();
}

void TProductApplyFrame::ApplyManagerFromContext() {
    const TLumoWorkFlowType type = FApplyContext.WorkFlowType;
    if (type == wfOperateProduct1Apply || type == wfOperateProduct2Apply) {
        FManagerId = FApplyContext.CEOId;
        FManagerName = FApplyContext.CEOName;
        FManagerRole = urCEO;
    } else {
        FManagerId = FApplyContext.SalesServiceManagerId;
        FManagerName = FApplyContext.SalesServiceManagerName;
        FManagerRole = urSalesServiceManager;
    }
    if (type == wfOperateProduct1Apply || type == wfOperateProduct3Apply) {
        FbedtManager->setText(NoManager);
        SetTag(FbedtManager, 0);
    } else {
        FbedtManager->setText(FManagerName);
        SetTag(FbedtManager, FManagerId);
    }
    FlblManager->setText(ManagerCaption(FManagerRole));
}

bool TProductApplyFrame::LoadApply() {
    if (!FFormApplyManager->GetProductOperaterApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    edtFormNum()->setText(FApplyContext.FormNumber);
    edtTopic()->setText(FApplyContext.Topic);
    edtApplyTime()->setText(FApplyContext.ApplyTime.ToWireText());
    FedtApplicant->setText(FApplyContext.Applicant);
    SetTag(FedtApplicant, FApplyContext.ApplicantId);
    edtDepartment()->setText(FApplyContext.Department);
    FbedtDepartmentManager->setText(FApplyContext.DepartmentManager);
    SetTag(FbedtDepartmentManager, FApplyContext.DepartmentManagerId);
    FmemApplyReason->setPlainText(FApplyContext.Reason);
    int useIndex = -1;
    if (FApplyContext.CardUseValidFlag)
        useIndex = FApplyContext.CardUse == gduPresent ? 1 : FApplyContext.CardUse == gduInsideAuthorized ? 0 : -1;
    FcbCardUse->setCurrentIndex(useIndex);
    FmtCards->BeginUpdate();
    FmtCards->EmptyTable();
    for (const TLumoCardProductsContext& line : FApplyContext.CardList) {
        const int row = FmtCards->AppendRow();
        FmtCards->SetText(row, colDeviceNum, line.DeviceNum);
        FmtCards->SetInteger(row, colCardType, line.CardType);
        FmtCards->SetDateTime(row, colReturnTime, line.ReturnTime);
        FmtCards->SetInteger(row, colProductCount, line.ProductCount);
        FmtCards->SetText(row, colRemark, line.Remark);
        FmtCards->SetInteger(row, colCardId, line.CardId);
        FmtCards->SetBoolean(row, colSelected, false);
    }
    FmtCards->EndUpdate();
    FCardList = FApplyContext.CardList;
    return true;
}

bool TProductApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoProductOperaterApplyContext reloaded;
    return FFormApplyManager->GetProductOperaterApply(FApplyId, reloaded, AStateContext);
}

TDateTime TProductApplyFrame::ApplyTime() const {
    TDateTime applyTime;
    TDateTime::TryParseWireText(edtApplyTime()->text(), applyTime);
    return applyTime;
}

TLumoDeviceUse TProductApplyFrame::GetCardUse() const {
    if (FcbCardUse->currentIndex() < 0)
        RaiseLumoError(QStringLiteral("请选择锁用途！"));
    return TLumoDeviceUse(FcbCardUse->currentData().toInt());
}

void TProductApplyFrame::CheckReturnTime(TDateTime AReturnTime) const {
    GetCardUse();
    const QDate startDay = ApplyTime().Date();
    const TDateTime start = TDateTime::FromDate(startDay.year(), startDay.month(), startDay.day());
    const QDate endDay = startDay.addYears(1);
    const TDateTime end = TDateTime::FromDate(endDay.year(), endDay.month(), endDay.day());
    if (AReturnTime.Value() < start.Value() || AReturnTime.Value() > end.Value())
        RaiseLumoError(QStringLiteral("归还时间必须在%1--%2内，请更改")
                           .arg(start.Format(QStringLiteral("yyyy-mm-dd")), end.Format(QStringLiteral("yyyy-mm-dd"))));
}

bool TProductApplyFrame::CheckReturnTimeEdit(int ARow, const QVariant& AValue) {
    TDateTime value;
    if (!ParseReturnTime(AValue, value)) {
        ShowInfo(QStringLiteral("请输入合法的时间"));
        return false;
    }
    CheckReturnTime(value);
    if (TLumoCardProductsContext* card = FindCard(int(FmtCards->AsInteger(ARow, colCardId)))) {
        card->ReturnTime = value;
        for (TLumoProductInfo& product : card->Products)
            product.TrialEndDate = value;
    }
    FmtCards->SetDateTime(ARow, colReturnTime, value);
    return false; // stored here as the parsed value
}

TProductApplyFrame::TLumoCardProductsContext* TProductApplyFrame::FindCard(int ACardId) {
    for (TLumoCardProductsContext& card : FCardList)
        if (card.CardId == ACardId)
            return &card;
    return nullptr;
}

TProductApplyFrame::TLumoCardProductsContext* TProductApplyFrame::FindCardByDeviceNum(const QString& ADeviceNum) {
    for (TLumoCardProductsContext& card : FCardList)
        if (card.DeviceNum == ADeviceNum)
            return &card;
    return nullptr;
}

QList<int> TProductApplyFrame::CheckedRows() const {
    QList<int> rows;
    for (int row = 0; row < FmtCards->RecordCount(); ++row)
        if (FmtCards->AsBoolean(row, colSelected))
            rows << row;
    return rows;
}

void TProductApplyFrame::RenumberCards() { LumoApplyLines::Renumber(*FmtCards); }

void TProductApplyFrame::PickCards() {
    if (FcbCardUse->currentIndex() < 0) {
        ShowInfo(QStringLiteral("请选择锁用途！"));
        return;
    }
    const TLumoDeviceUse use = GetCardUse();
    QList<TLumoCardInfo> cards;
    if (TCardSelectByOwnerFrame::Execute(false, TLumoSessionManager::Instance()->UserId(), CardCondition(use), cards,
                                         false, true, use)) {
        for (const TLumoCardInfo& card : cards) {
            if (FindCard(card.CardId))
                continue;
            const int row = FmtCards->AppendRow();
            FmtCards->SetBoolean(row, colSelected, false);
            FmtCards->SetText(row, colDeviceNum, card.DeviceNum);
            FmtCards->SetInteger(row, colCardType, card.DeviceType);
            FmtCards->SetDateTime(row, colReturnTime,
                                  card.ReturnTime.Value() < 0.1 ? TDateTime(UnsetReturnTime) : card.ReturnTime);
            FmtCards->SetInteger(row, colCardId, card.CardId);
            FmtCards->SetInteger(row, colProductCount, card.ProductCount);
            TLumoCardProductsContext line;
            line.CardType = card.DeviceType;
            line.DeviceNum = card.DeviceNum;
            line.ReturnTime = card.ReturnTime;
            line.CardId = card.CardId;
            line.CardState = card.CardState;
            line.CardUse = card.DeviceUse;
            line.ProductCount = card.ProductCount;
            QList<TLumoProductInfo> products;
            if (FDataQueryManager->GetCardProducts(card.CardId, products))
                line.Products = products;
            FCardList.append(line);
        }
    }
    RenumberCards();
}

void TProductApplyFrame::DeleteCheckedCards() {
    QList<int> ids;
    for (int row : CheckedRows())
        ids << int(FmtCards->AsInteger(row, colCardId));
    if (!LumoApplyLines::DeleteCheckedRows(*FmtCards))
        return;
    FCardList.removeIf([&ids](const TLumoCardProductsContext& card) { return ids.contains(card.CardId); });
    FCardSelectedCount = 0;
    RenumberCards();
}

void TProductApplyFrame::BatchProduct() {
    const QList<int> rows = CheckedRows();
    if (rows.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择要操作的加密锁!"));
        return;
    }
    const int cardType = int(FmtCards->AsInteger(rows.first(), colCardType));
    const TDateTime returnTime = FmtCards->AsDateTime(rows.first(), colReturnTime);
    for (int row : rows)
        if (FmtCards->AsInteger(row, colCardType) != cardType ||
            FmtCards->AsDateTime(row, colReturnTime).Value() != returnTime.Value()) {
            ShowInfo(QStringLiteral("请选择类型相同、归还时间相同的加密锁！"));
            return;
        }
    const TDateTime applyTime = ApplyTime();
    if (applyTime.Value() > returnTime.Value()) {
        ShowInfo(QStringLiteral("锁的归还时间已过期，请先修改归还时间"));
        return;
    }
    QList<TLumoProductInfo> picked;
    if (!TProductSelectFrame::Execute({}, picked, applyTime.DateOnly(), returnTime, TLumoLicenseType(cardType)))
        return;
    for (int row : rows) {
        TLumoCardProductsContext* card = FindCardByDeviceNum(FmtCards->AsString(row, colDeviceNum));
        if (!card)
            continue;
        TLumoProductUtils::MergeProductInfos(card->Products, picked);
        card->ProductCount = TopLevelCount(card->Products);
        FmtCards->SetInteger(row, colProductCount, card->ProductCount);
    }
}

void TProductApplyFrame::dgCardsColumns5EditButtonDown(int ARow) {
    if (ARow < 0 || ARow >= FmtCards->RecordCount())
        return;
    TLumoCardProductsContext* card = FindCard(int(FmtCards->AsInteger(ARow, colCardId)));
    if (!card)
        return;
    if (FApplyMode == amApproval || FApplyMode == amView || FSubmited) {
        TProductDataViewFrame::Execute(card->Products, pttDate, false);
        return;
    }
    const TDateTime start = ApplyTime().DateOnly();
    const TDateTime returnTime = FmtCards->AsDateTime(ARow, colReturnTime);
    if (returnTime.Value() < start.Value()) {
        ShowInfo(QStringLiteral("锁的归还时间已过期，请先修改归还时间"));
        return;
    }
    QList<TLumoProductInfo> products;
    if (!TProductSelectFrame::Execute(card->Products, products, start, returnTime, TLumoLicenseType(card->CardType)))
        return;
    card->Products = products;
    card->ProductCount = TopLevelCount(products);
    FmtCards->SetInteger(ARow, colProductCount, card->ProductCount);
}

void TProductApplyFrame::PickManager() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({FManagerRole}, users) || users.isEmpty())
        return;
    FbedtManager->setText(users.first().UserName);
    SetTag(FbedtManager, users.first().UserId);
    FManagerId = users.first().UserId;
    FManagerName = users.first().UserName;
}

void TProductApplyFrame::PickDepartmentManager() {
    QList<TLumoUserInfo> users;
    if (!TUserSelectFrame::Execute({urDepartmentManager}, users) || users.isEmpty())
        return;
    FbedtDepartmentManager->setText(users.first().UserName);
    SetTag(FbedtDepartmentManager, users.first().UserId);
}

bool TProductApplyFrame::ValidateApply(QString& AMessage) {
    AMessage.clear();
    const TLumoSessionManager* session = TLumoSessionManager::Instance();
    const QString manager = FbedtManager->text().trimmed();
    if (FbedtDepartmentManager->text().trimmed().isEmpty())
        AMessage = Incomplete(QStringLiteral("部门经理"));
    else if (Tag(FbedtDepartmentManager) == session->UserId())
        AMessage = QStringLiteral("部门经理不能为本人");
    else if (FmemApplyRemark->toPlainText().length() > ReasonMaxLength)
        AMessage = RemarkTooLong;
    else if (FcbCardUse->currentIndex() < 0)
        AMessage = Incomplete(QStringLiteral("锁用途"));
    else if (FbedtManager->isEnabled() && GetCardUse() == gduPresent && (manager.isEmpty() || manager == NoManager))
        AMessage = Incomplete(ManagerFieldName(session->IsUserBranch()));
    else if (FmtCards->RecordCount() == 0)
        AMessage = Incomplete(QStringLiteral("锁数据"));
    if (!AMessage.isEmpty())
        return false;
    for (const TLumoCardProductsContext& card : FCardList)
        CheckReturnTime(card.ReturnTime);
    return true;
}

void TProductApplyFrame::GatherApply() {
    FApplyContext.FormNumber = edtFormNum()->text();
    FApplyContext.Topic = edtTopic()->text();
    FApplyContext.ApplyTime = ApplyTime();
    FApplyContext.Applicant = FedtApplicant->text();
    FApplyContext.ApplicantId = Tag(FedtApplicant);
    FApplyContext.Department = edtDepartment()->text();
    FApplyContext.DepartmentManager = FbedtDepartmentManager->text();
    FApplyContext.DepartmentManagerId = Tag(FbedtDepartmentManager);
    if (FManagerRole == urCEO) {
        FApplyContext.CEOId = FManagerId;
        FApplyContext.CEOName = FManagerName;
    } else {
        FApplyContext.SalesServiceManagerId = FManagerId;
        FApplyContext.SalesServiceManagerName = FManagerName;
    }
    FApplyContext.Reason = FmemApplyReason->toPlainText();
    FApplyContext.CardUseValidFlag = FcbCardUse->currentIndex() >= 0;
    FApplyContext.CardUse = FApplyContext.CardUseValidFlag ? TLumoDeviceUse(FcbCardUse->currentData().toInt())
                                                           : TLumoDeviceUse(FcbCardUse->itemData(0).toInt());
    FApplyContext.CardList.clear();
    for (int row = 0; row < FmtCards->RecordCount(); ++row) {
        TLumoCardProductsContext* card = FindCard(int(FmtCards->AsInteger(row, colCardId)));
        if (!card)
            continue;
        card->Remark = FmtCards->AsString(row, colRemark);
        TLumoCardProductsContext line = *card;
        line.ReturnTime = FmtCards->AsDateTime(row, colReturnTime);
        FApplyContext.CardList.append(line);
    }
}

bool TProductApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    AApplyId.clear();
    FApplyContext.FormActionType = AAction;
    // A temp-store keeps the workflow type of the new or loaded form.
    if (AAction == fatSubmit)
        FApplyContext.WorkFlowType =
            SubmitWorkFlowType(FApplyContext.CardUse, TLumoSessionManager::Instance()->IsUserBranch());
    return FFormApplyManager->ProductOperaterApply(FApplyContext);
}

QString TProductApplyFrame::ApprovalRemark() const { return FmemApplyRemark->toPlainText(); }

void TProductApplyFrame::LockApprovalActions() {
    TLumoApplyFrame::LockApprovalActions();
    acRevoke()->setEnabled(false);
    SetEditorReadOnly(FmemApplyRemark, true);
}

void TProductApplyFrame::LockSubmittedForm() {
    TLumoApplyFrame::LockSubmittedForm();
    FacBatchProduct->setEnabled(false);
    for (TLumoButtonedEdit* edit : {FbedtDepartmentManager, FbedtManager}) {
        edit->setEnabled(false);
        SetFieldColor(edit, clInfoBk);
    }
    FcbCardUse->setEnabled(false);
    SetFieldColor(FcbCardUse, clInfoBk);
    SetEditorReadOnly(FmemApplyReason, true);
    FdgCards->SetShowChecked(false);
    FdgCards->setColumnHidden(colSelected, true);
}

void TProductApplyFrame::acMainUpdate() {
    const bool rows = FmtCards->RecordCount() > 0;
    const bool editable = (FApplyMode == amNew || FApplyMode == amEdit) && !FSubmited;
    FdgCards->SetShowChecked(rows && editable);
    if (FSubmited)
        return;
    if (editable)
        FcbCardUse->setEnabled(!rows);
    acDel()->setEnabled(rows);
    FacBatchProduct->setEnabled(rows);
    if (!editable)
        return;
    const bool present = FcbCardUse->currentIndex() >= 0 && FcbCardUse->currentData().toInt() == int(gduPresent);
    FbedtManager->setEnabled(present);
    FbedtManager->SetButtonedReadOnly(!present);
    FbedtManager->setText(present ? FManagerName : NoManager);
    SetTag(FbedtManager, present ? FManagerId : 0);
}
