/*
 * Runs one mailbox box: it reads the filter, fetches a page of mails into a table and shows it
 * through a display model. The constructor builds the widgets and tables shared by the boxes,
 * DoCreate then fixes the box kind and makes the managers, and InitUI trims the widgets to that
 * kind, adds the pager and runs the first query. Searching, paging, deleting and refreshing all
 * end in QueryPage, which compares the filter's fingerprint with FOldSearchCondition to decide
 * whether the asked page still makes sense. The tag of the range edit tells whether a date range
 * counts. Export runs the same filter into tables of its own, so the page on screen stays as it
 * is.
 */
#include "modules/mailbox/MailBoxFram.h"

#include "core/office/LumoExcelOperation.h"
#include "core/session/LumoSessionManager.h"
#include "core/transport/apply/LumoFormApplyManagerNew.h"
#include "core/transport/mailbox/LumoMailBoxManagerNew.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "modules/mailbox/LumoMailDisplayModel.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoFileDialogUtils.h"
#include "shell/controls/LumoImageList.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/controls/PageControlFram.h"
#include "shell/frames/LumoApplyFrameRegistry.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;
using LumoFormApplyManagerNew::TLumoFormApplyNewManager;
using platform::TDateTime;

namespace {

// Shared by all mailbox frames and read in DoCreate, so a change reaches frames created afterwards
// and not the managers that already exist.
QString GServerAddress;
int GServerPort = 0;

const QString fSelected = QStringLiteral("selected");
const QString fReaded = QStringLiteral("readed");
const QString fCreateTime = QStringLiteral("create_time");

// The columns of a page of mails, as "api/v1/mail/search" fills them, with their titles.
const TFieldList& MailFields() {
    // The order matters: MailTitles matches these fields by position, and the constructor hides
    // every column from apply_type_id to the end. A new field that the user should see must
    // therefore come before apply_type_id and needs a title at the same place.
    static const TFieldList fields = {
        {fSelected, platform::ftBoolean},
        {fReaded, platform::ftInteger},
        {QStringLiteral("topic"), platform::ftString},
        {QStringLiteral("code"), platform::ftString},
        {QStringLiteral("workflow_type"), platform::ftInteger},
        {QStringLiteral("apply_state_id"), platform::ftInteger},
        {QStringLiteral("next_approval_names"), platform::ftString},
        {QStringLiteral("process_state"), platform::ftInteger},
        {QStringLiteral("applior_name"), platform::ftString},
        {fCreateTime, platform::ftString},
        {QStringLiteral("apply_type_id"), platform::ftInteger},
        {QStringLiteral("apply_child_type"), platform::ftInteger},
        {QStringLiteral("apply_id"), platform::ftString},
        {QStringLiteral("workflow_num"), platform::ftInteger},
        {QStringLiteral("id"), platform::ftString},
    };
    return fields;
}

const QStringList& MailTitles() {
    // One title for each entry of MailFields, in the same order. The blank at create_time is
    // filled by InitBoxUI, because that caption depends on the box.
    static const QStringList titles = {
        QString(),
        QString(),
        QStringLiteral("主题"),
        QStringLiteral("表单编号"),
        QStringLiteral("表单类型"),
        QStringLiteral("审批状态"),
        QStringLiteral("下一审批人"),
        QStringLiteral("处理状态"),
        QStringLiteral("申请人"),
        QString(),
        QStringLiteral("apply_type_id"),
        QStringLiteral("apply_child_type"),
        QStringLiteral("apply_id"),
        QStringLiteral("workflow_num"),
        QStringLiteral("id"),
    };
    return titles;
}

// The form-detail rows of the export, as "api/v1/apply/getapplyformdetails" fills them.
const TFieldList& ExportFields() {
    // The list is built once, on the first call, and every field is a string.
    static const TFieldList fields = [] {
        TFieldList list;
        for (const char* name :
             {"code", "user_name", "department_name", "card_use", "card_devicenum", "card_type", "estimate_return_time",
              "apply_type", "apply_state", "customer_name", "license_type", "admin_name"})
            list.append({QString::fromLatin1(name), platform::ftString});
        return list;
    }();
    return fields;
}

// Draws a small envelope: a filled rectangle with two lines from its upper corners, (2,4) and
// (13,4), meeting at (8,9) as the flap. The transparent fill has to come first, since a new
// pixmap's content is undefined.
QPixmap ImportanceImage(const QColor& AColor) {
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AColor.darker(130));
    painter.setBrush(AColor);
    painter.drawRect(2, 4, 11, 8);
    painter.drawLine(2, 4, 8, 9);
    painter.drawLine(13, 4, 8, 9);
    return image;
}

// The read-only range edit pops the date-range popup when clicked.
class TRangeClickFilter : public QObject {
public:
    TRangeClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), FOnClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Called from Qt's event dispatch: nothing raised here may unwind through it.
        if (event->type() == QEvent::MouseButtonRelease)
            LumoGuarded(FOnClick);
        // The base returns false, so the edit still handles the click itself after the popup call.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnClick;
};

} // namespace

// Has to be called before a frame's DoCreate to have an effect on that frame.
void TMailBoxFrame::SetServer(const QString& AServerAddress, int AServerPort) {
    GServerAddress = AServerAddress;
    GServerPort = AServerPort;
}

// The box kind is not known yet: GetMailType is pure virtual here and the subclass is not
// constructed while this runs. So everything that some box may need is built now, and InitBoxUI
// hides the rest later.
TMailBoxFrame::TMailBoxFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacSearch = NewAction(FacMain, "acSearch", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));
    FacSelectAll = NewAction(FacMain, "acSelectAll", QStringLiteral("全选"));
    FacDelete = NewAction(FacMain, "acDelete", QStringLiteral("删除"));
    FacExport = NewAction(FacMain, "acExport", QStringLiteral("导出"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QGridLayout;
    FedtTopic = NewEdit(this, "edtTopic");
    FedtCode = NewEdit(this, "edtCode");
    FcbApplyType = NewCombo(this, "cbApplyType");
    FcbApplyState = NewCombo(this, "cbApplyState");
    FcbMyApproval = NewCombo(this, "cbMyApproval");
    FedtAppliorName = NewEdit(this, "edtAppliorName");
    FedtStartTime = NewEdit(this, "edtStartTime");
    FedtStartTime->setReadOnly(true);
    FedtStartTime->setCursor(Qt::PointingHandCursor);
    // The edit is the filter's parent, so the filter lives exactly as long as the widget it
    // watches.
    FedtStartTime->installEventFilter(new TRangeClickFilter(FedtStartTime, [this] { PopupRange(); }));
    // Each logical column takes two grid columns: column 2 puts its label in grid column 4 and its
    // editor in 5. The label is returned so that captions which some boxes hide together with
    // their editor can be kept.
    auto place = [&](const QString& caption, QWidget* editor, int row, int column) {
        QLabel* label = NewLabel(this, caption);
        filter->addWidget(label, row, column * 2);
        filter->addWidget(editor, row, column * 2 + 1);
        return label;
    };
    place(QStringLiteral("主题："), FedtTopic, 0, 0);
    FlblCode = place(QStringLiteral("表单编号："), FedtCode, 0, 1);
    place(QStringLiteral("表单类型："), FcbApplyType, 0, 2);
    FlblApplyState = place(QStringLiteral("审批状态："), FcbApplyState, 0, 3);
    FlblMyApproval = place(QStringLiteral("我的审批："), FcbMyApproval, 1, 0);
    FlblAppliorName = place(QStringLiteral("申请人："), FedtAppliorName, 1, 1);
    place(QStringLiteral("时间："), FedtStartTime, 1, 2);
    layout->addLayout(filter);

    auto* bar = new QHBoxLayout;
    bar->addWidget(NewToolButton(this, "btnSearch", FacSearch));
    bar->addWidget(NewToolButton(this, "btnClear", FacClear));
    bar->addWidget(NewToolButton(this, "btnSelectAll", FacSelectAll));
    bar->addWidget(NewToolButton(this, "btnDelete", FacDelete));
    bar->addWidget(NewToolButton(this, "btnExport", FacExport));
    bar->addStretch(1);
    layout->addLayout(bar);

    FilImportance = new TLumoImageList(QSize(16, 16), this);
    FilImportance->setObjectName(QStringLiteral("ilImportance"));
    // The order is the contract with TLumoMailDisplayModel, which takes picture 0 (orange) for
    // unread mails and picture 1 (grey) for read ones.
    FilImportance->Add(ImportanceImage(QColor(255, 170, 0)));
    FilImportance->Add(ImportanceImage(QColor(170, 170, 170)));

    auto newTable = [this](const char* name, const TFieldList& fields) {
        auto* table = new platform::TMemTableEh(this);
        table->setObjectName(QString::fromLatin1(name));
        AddFields(*table, fields);
        return table;
    };
    // The visible page and the export's mails share the same fields but use two tables, so an
    // export does not replace the rows on screen.
    FmtMail = newTable("mtMail", MailFields());
    FmtAllMail = newTable("mtAllMail", MailFields());
    FmtExportCard = newTable("mtExportCard", ExportFields());
    for (int i = 0; i < MailTitles().size(); ++i)
        FmtMail->SetDisplayLabel(i, MailTitles().at(i));

    FdgMail = new TLumoDBGrid(this);
    FdgMail->setObjectName(QStringLiteral("dgMail"));
    // The grid works on the proxy, but the proxy keeps row numbers, so a row from the grid can be
    // used on FmtMail as it is.
    FdgMail->setModel(new TLumoMailDisplayModel(FmtMail, FilImportance, this));
    FdgMail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FdgMail->setSelectionBehavior(QAbstractItemView::SelectRows);
    // These are the five columns from apply_type_id to id. They stay in the table because OpenMail
    // and DeleteMails read them.
    for (int i = FmtMail->FieldByName(QStringLiteral("apply_type_id")); i < FmtMail->FieldCount(); ++i)
        FdgMail->setColumnHidden(i, true);
    layout->addWidget(FdgMail, 1);
    FpnlPageControl = AddPagerPanel(this, layout);

    LumoConnect(FacSearch, &QAction::triggered, this, [this] { QueryPage(1); });
    LumoConnect(FacClear, &QAction::triggered, this, &TMailBoxFrame::ClearFilter);
    LumoConnect(FacDelete, &QAction::triggered, this, &TMailBoxFrame::DeleteMails);
    LumoConnect(FacExport, &QAction::triggered, this, &TMailBoxFrame::ExportForms);
    // Sets the grid's flag as well as the rows, so that the flag read on a title click agrees with
    // the ticks.
    LumoConnect(FacSelectAll, &QAction::triggered, this, [this] {
        FdgMail->SetChecked(true);
        TickAll(true);
    });
    LumoConnect(FdgMail, &TLumoDBGrid::TitleBtnClick, this, [this](int column) {
        if (column == FmtMail->FieldByName(fSelected))
            TickAll(FdgMail->Checked());
    });
    // A double-click elsewhere in the grid must not open a mail, hence the test on the mouse
    // position.
    LumoConnect(FdgMail, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (FdgMail->IsMouseInDataCell())
            OpenMail(index.row());
    });
    LumoConnect(FcbApplyType, &QComboBox::currentIndexChanged, this, &TMailBoxFrame::UpdateActions);
    // Inserts, removals and resets are all followed, because UpdateActions depends on whether the
    // table holds rows.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        LumoConnect(FmtMail, signal, this, &TMailBoxFrame::UpdateActions);
    LumoConnect(FmtMail, &QAbstractItemModel::modelReset, this, &TMailBoxFrame::UpdateActions);
}

// Defined here and not in the header, because the unique_ptr members need the complete manager
// types, which the header only declares forward.
TMailBoxFrame::~TMailBoxFrame() = default;

// Has to run before InitUI, which reads FMailType and FApplyTypeList and queries through the mail
// manager. By now the object is fully constructed, so the virtual GetMailType reaches the
// subclass.
void TMailBoxFrame::DoCreate() {
    FMailType = GetMailType();
    FMailBoxManager = std::make_unique<TLumoMailBoxManagerNew>(GServerAddress, GServerPort);
    FFormApplyManager = std::make_unique<TLumoFormApplyNewManager>(GServerAddress, GServerPort);
    FApplyTypeList = LumoMailBoxFilter::ApplyTypeItems();
}

void TMailBoxFrame::DoDestroy() {
    // The pager goes before the managers, since its page event leads to QueryPage, which uses the
    // mail manager.
    delete FPageFrame;
    FPageFrame = nullptr;
    FMailBoxManager.reset();
    FFormApplyManager.reset();
    FApplyTypeList.clear();
}

// Serves both as the title of the create_time column and as the text of the range edit while no
// range is chosen.
QString TMailBoxFrame::RangeCaption() const {
    return FMailType == mtDraftBox || FMailType == mtOriginalBox ? QStringLiteral("申请时间")
                                                                 : QStringLiteral("收件时间");
}

void TMailBoxFrame::HideColumns(const QStringList& AFields) {
    for (const QString& field : AFields)
        FdgMail->setColumnHidden(FmtMail->FieldByName(field), true);
}

// Hides what the current box has no use for; nothing here shows it again, so it suits one call per
// frame. Deleting and selecting all remain in the draft box alone, and exporting in the inbox
// alone.
void TMailBoxFrame::InitBoxUI() {
    const int createTime = FmtMail->FieldByName(fCreateTime);
    switch (FMailType) {
    case mtDraftBox:
        // The casts give the braced list a single element type, without which its type could not
        // be deduced: the labels are held as QWidget pointers, the editors as their own classes.
        for (QWidget* w : {static_cast<QWidget*>(FcbApplyState), FlblApplyState, static_cast<QWidget*>(FcbMyApproval),
                           FlblMyApproval, static_cast<QWidget*>(FedtCode), FlblCode,
                           static_cast<QWidget*>(FedtAppliorName), FlblAppliorName})
            w->setVisible(false);
        FacExport->setVisible(false);
        HideColumns({QStringLiteral("next_approval_names"), QStringLiteral("apply_state_id"), QStringLiteral("code"),
                     QStringLiteral("process_state"), QStringLiteral("applior_name")});
        break;
    case mtInBox:
        FacDelete->setVisible(false);
        FacSelectAll->setVisible(false);
        FacExport->setVisible(true);
        // Without delete and select-all the tick column has no purpose, so it is hidden here as in
        // the other boxes that lack them.
        HideColumns({fSelected, QStringLiteral("next_approval_names")});
        break;
    case mtOriginalBox:
        for (QWidget* w : {static_cast<QWidget*>(FcbMyApproval), FlblMyApproval, static_cast<QWidget*>(FedtAppliorName),
                           FlblAppliorName})
            w->setVisible(false);
        for (QAction* action : {FacExport, FacDelete, FacSelectAll})
            action->setVisible(false);
        HideColumns({fSelected, QStringLiteral("process_state"), QStringLiteral("applior_name")});
        break;
    case mtNotificationBox:
        FcbMyApproval->setVisible(false);
        FlblMyApproval->setVisible(false);
        for (QAction* action : {FacExport, FacDelete, FacSelectAll})
            action->setVisible(false);
        HideColumns({fSelected, QStringLiteral("next_approval_names"), QStringLiteral("process_state")});
        break;
    }
    FmtMail->SetDisplayLabel(createTime, RangeCaption());
    FedtStartTime->setText(RangeCaption());
}

// The order matters: the pager must exist and the combos must be filled and reset before the
// closing QueryPage, which reads them all.
void TMailBoxFrame::InitUI() {
    for (QComboBox* combo : {FcbApplyState, FcbApplyType, FcbMyApproval})
        TComboBoxHelper::Bind(combo, 0);
    FmtMail->SetDisplayLabel(FmtMail->FieldByName(fSelected), QString());
    FdgMail->SetShowChecked(true);
    FdgMail->SetChecked(false);
    InitBoxUI();

    FPageFrame = CreateFrame<TPageControlFrame>(FpnlPageControl);
    FpnlPageControl->layout()->addWidget(FPageFrame);
    // The page the user picks goes to QueryPage as a wish; a changed filter overrides it with page
    // 1.
    FPageFrame->SetOnPageEvent([this](QObject*, int page, TPageActionType) { QueryPage(page); });

    // The item data is the entry's index in FApplyTypeList. FilterInput uses it to find the apply
    // type and child type, so the list must not be reordered once the combo is filled.
    for (int i = 0; i < FApplyTypeList.size(); ++i)
        FcbApplyType->addItem(FApplyTypeList.at(i).Name, i);
    const QStringList states = LumoMailBoxFilter::ApplyStateTexts();
    for (const QString& state : states)
        FcbApplyState->addItem(state, LumoMailBoxFilter::ApplyStateOfText(state));
    const QStringList choices = LumoMailBoxFilter::MyApprovalTexts();
    for (int i = 0; i < choices.size(); ++i)
        FcbMyApproval->addItem(choices.at(i), i);
    // Qt makes the first item added to an empty combo current. Without this reset the first query
    // would already be filtered by the first entries.
    for (QComboBox* combo : {FcbApplyState, FcbApplyType, FcbMyApproval})
        combo->setCurrentIndex(-1);
    UpdateActions();
    QueryPage(1);
}

// A refresh goes back to the first page, whatever page was shown.
void TMailBoxFrame::DoUpdateUI() { QueryPage(1); }

// Takes a snapshot of the editors, used for both the query record and the fingerprint, so the two
// describe the same choices. Hidden editors are read too.
LumoMailBoxFilter::TMailFilterInput TMailBoxFrame::FilterInput() const {
    LumoMailBoxFilter::TMailFilterInput input;
    input.Topic = FedtTopic->text();
    input.Code = FedtCode->text();
    const int kind = FcbApplyType->currentIndex() >= 0 ? FcbApplyType->currentData().toInt() : -1;
    // With no kind chosen the defaults stand: apply type -1 and child type 0.
    if (kind >= 0 && kind < FApplyTypeList.size()) {
        input.ApplyType = FApplyTypeList.at(kind).ApplyType;
        input.ApplyChildType = FApplyTypeList.at(kind).ApplyChildType;
    }
    input.ApplyStateText = FcbApplyState->currentIndex() >= 0 ? FcbApplyState->currentText() : QString();
    input.MyApproval = FcbMyApproval->currentIndex() >= 0 ? FcbMyApproval->currentData().toInt() : -1;
    input.Applicant = FedtAppliorName->text();
    // The tag decides, not the edit's text, which holds a caption when no range is set. The two
    // dates are copied either way and count only when HasRange is true.
    input.HasRange = Tag(FedtStartTime) == 1;
    input.BeginTime = FStartBeginTime;
    input.EndTime = FStartEndTime;
    return input;
}

// The user id is part of the fingerprint, so the same filter under another user can count as
// changed.
QString TMailBoxFrame::SearchCondition() const {
    return LumoMailBoxFilter::SearchFingerprint(FilterInput(), TLumoSessionManager::Instance()->UserId());
}

// Empties the table, settles which page to ask for, fetches it and brings pager, badge, grid and
// actions in line with the answer. Needs the pager and the mail manager, so it cannot run before
// InitUI has made the pager.
void TMailBoxFrame::QueryPage(int APageIndex) {
    TPageQueryScope pageScope(FPageFrame, FOldSearchCondition);
    LumoQueryUtils::ClearMemTable(*FmtMail);
    const QString condition = SearchCondition();
    // On the first query there is nothing to compare with, so the current fingerprint is adopted
    // and the asked page stands.
    if (FOldSearchCondition.isEmpty() && FPageFrame->CurrentPage() == 1)
        FOldSearchCondition = condition;
    int page = APageIndex;
    // A page number belongs to the filter it was counted under. If the user types a new topic on
    // page 3 and then clicks page 4, the fingerprints differ and page 1 of the new result is
    // fetched. A change in letter case alone does not count as a new filter.
    if (condition.compare(FOldSearchCondition, Qt::CaseInsensitive) != 0) {
        FOldSearchCondition = condition;
        page = 1;
    }
    int total = 0;
    int notApproved = 0;
    FMailBoxManager->GetMailInformation(
        TLumoSessionManager::Instance()->UserId(), FMailType, page, FPageFrame->RecordCountPerPage(),
        LumoMailBoxFilter::SearchConditionInfo(FMailType, FilterInput()), *FmtMail, total, notApproved);
    FPageFrame->SetRecordCount(total);
    // Hands back the page really asked for, which after a filter change is 1 and not the one the
    // user clicked.
    FPageFrame->SetCurrentPage(page);
    // The other boxes discard the count, so they cannot overwrite the inbox's figure.
    if (FMailType == mtInBox)
        GetFormService()->NotifyEvent(this, LumoEventUnApprovalCount, notApproved);
    FPageFrame->UpdateUI();
    // The index must come from the grid's own model, the proxy, since a view works with indexes of
    // its own model. With no rows there is nothing to select.
    if (FmtMail->RecordCount() > 0)
        FdgMail->setCurrentIndex(FdgMail->model()->index(0, FmtMail->FieldByName(QStringLiteral("topic"))));
    UpdateActions();
}

// Resets the choices without querying, so the mails on screen stay until the next search, which
// then finds a changed fingerprint and starts at page 1.
void TMailBoxFrame::ClearFilter() {
    for (QLineEdit* edit : {FedtTopic, FedtCode, FedtAppliorName})
        edit->clear();
    FedtStartTime->clear();
    // This is what switches the range off; the stored dates remain but FilterInput marks them as
    // not in use.
    SetTag(FedtStartTime, 0);
    FedtStartTime->setText(RangeCaption());
    FedtStartTime->setToolTip(QString());
    // Clearing a chosen kind also fires currentIndexChanged, which runs UpdateActions and disables
    // the export.
    for (QComboBox* combo : {FcbApplyType, FcbApplyState, FcbMyApproval})
        combo->setCurrentIndex(-1);
}

void TMailBoxFrame::PopupRange() {
    DateRangeFrame()->Popup(FedtStartTime,
                            [this](QObject*, TDateTime begin, TDateTime end) { SetStartTimeRange(begin, end); });
}

// Does not query by itself; the new range takes effect with the next search. The tag and both
// dates must be set together, because FilterInput reads the dates as valid once the tag is 1.
void TMailBoxFrame::SetStartTimeRange(TDateTime ABegin, TDateTime AEnd) {
    const QString text =
        QStringLiteral("[%1]~[%2]")
            .arg(ABegin.Format(QStringLiteral("yyyy-mm-dd")), AEnd.Format(QStringLiteral("yyyy-mm-dd")));
    FedtStartTime->setText(text);
    FedtStartTime->setToolTip(text);
    SetTag(FedtStartTime, 1);
    FStartBeginTime = ABegin;
    FStartEndTime = AEnd;
}

// Marking as read and opening are separate steps: a failed mark does not keep the form from
// opening, and a mail without a form this frame can open is still marked.
void TMailBoxFrame::OpenMail(int ARow) {
    if (ARow < 0 || ARow >= FmtMail->RecordCount())
        return;
    const int readed = FmtMail->FieldByName(fReaded);
    // The server is asked just for unread mails, and the local flag changes only after it agreed.
    // The row then loses its bold font, because the display model reads this field.
    if (FmtMail->AsInteger(ARow, readed) == 0 &&
        FMailBoxManager->SetMailReadedState(FmtMail->AsString(ARow, QStringLiteral("id")).toInt()))
        FmtMail->SetInteger(ARow, readed, 1);

    const int applyType = int(FmtMail->AsInteger(ARow, QStringLiteral("apply_type_id")));
    // Mails outside the known form kinds have nothing to open.
    if (applyType < atCardApply || applyType > atActivityApply)
        return;
    // The child type means something for card and return forms only; the other kinds are opened
    // with 0.
    const bool childTyped = applyType == atCardApply || applyType == atReturnApply;
    const int childType = childTyped ? int(FmtMail->AsInteger(ARow, QStringLiteral("apply_child_type"))) : 0;
    // A draft opens for editing and an inbox mail for approval; the original and notification
    // boxes keep the plain view.
    TLumoApplyMode mode = amView;
    if (FMailType == mtDraftBox)
        mode = amEdit;
    else if (FMailType == mtInBox)
        mode = amApproval;
    OpenApplyForm(static_cast<TLumoApplyType>(applyType), childType,
                  FmtMail->AsString(ARow, QStringLiteral("apply_id")), mode,
                  int(FmtMail->AsInteger(ARow, QStringLiteral("workflow_num"))), aemRemain);
}

// Reaches the loaded page only, since FmtMail holds no other rows.
void TMailBoxFrame::TickAll(bool AChecked) {
    const int selected = FmtMail->FieldByName(fSelected);
    for (int row = 0; row < FmtMail->RecordCount(); ++row)
        FmtMail->SetBoolean(row, selected, AChecked);
}

void TMailBoxFrame::DeleteMails() {
    if (LumoPromptUtils::ShowConfirm(QStringLiteral("确认删除？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    const int selected = FmtMail->FieldByName(fSelected);
    QStringList ids;
    for (int row = 0; row < FmtMail->RecordCount(); ++row)
        if (FmtMail->AsBoolean(row, selected))
            ids << FmtMail->AsString(row, QStringLiteral("id"));
    if (ids.isEmpty()) {
        LumoPromptUtils::ShowInfo(QStringLiteral("没有选中记录！"));
        return;
    }
    // The box is fixed as the draft box because InitBoxUI hides this action in every other one.
    if (FMailBoxManager->DeleteMailByIds(ids, mtDraftBox)) {
        LumoPromptUtils::ShowInfo(QStringLiteral("删除成功"));
        // Queries again so that the deleted rows disappear and the total is renewed; after a
        // failure the page and its ticks stay as they were.
        QueryPage(1);
    } else {
        LumoPromptUtils::ShowInfo(QStringLiteral("删除失败"));
    }
}

// Asks twice before any work, for consent and for a file name, and cancelling either leaves
// everything untouched. The progress display starts after both, so each way out past that point
// has to end it.
void TMailBoxFrame::ExportForms() {
    if (LumoPromptUtils::ShowConfirm(QStringLiteral("表单涉及的锁/账号略多，处理速度可能较慢，是否继续？"),
                                     MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    QString fileName;
    if (!ExecuteSaveDialog(this, QStringLiteral(".xlsx"), QStringLiteral("Excel files (*.xlsx)|*.xlsx"), fileName))
        return;
    GetFormService()->BeginProgress(QStringLiteral("导出过程可能需要一些时间，请稍等..."));
    try {
        WriteExport(fileName);
    } catch (...) {
        // A failed export reports only its error: no file was written.
        GetFormService()->EndProgress();
        throw;
    }
    GetFormService()->EndProgress();
    // Counts the detail rows written to the sheet, which need not equal the number of mails.
    LumoPromptUtils::ShowInfo(QStringLiteral("导出完成，共 %1 条记录！").arg(FmtExportCard->RecordCount()));
}

// Works in two steps: the filter yields the mails, then their form ids, grouped by kind, yield the
// detail rows that go into the workbook. Both tables are cleared first so that rows of an earlier
// export cannot mix in.
void TMailBoxFrame::WriteExport(const QString& AFileName) {
    LumoQueryUtils::ClearMemTable(*FmtAllMail);
    LumoQueryUtils::ClearMemTable(*FmtExportCard);
    const QString condition = SearchCondition();
    if (condition.compare(FOldSearchCondition, Qt::CaseInsensitive) != 0)
        FOldSearchCondition = condition;
    int total = 0;
    int notApproved = 0;
    // Uses the filter as it stands now, even if no search was run with it, and passes 0 for page
    // and page size instead of the pager's values.
    FMailBoxManager->GetMailInformation(TLumoSessionManager::Instance()->UserId(), FMailType, 0, 0,
                                        LumoMailBoxFilter::SearchConditionInfo(FMailType, FilterInput()), *FmtAllMail,
                                        total, notApproved);

    QList<TLumoApplyFormInfo> forms;
    // One entry per kind in enum order, so that the loop below can use the kind as an index. This
    // relies on atCardApply being 0.
    for (int type = atCardApply; type <= atActivityApply; ++type) {
        TLumoApplyFormInfo form;
        form.ApplyFormType = static_cast<TLumoApplyType>(type);
        forms.append(form);
    }
    for (int row = 0; row < FmtAllMail->RecordCount(); ++row) {
        const int type = int(FmtAllMail->AsInteger(row, QStringLiteral("apply_type_id")));
        // A mail of a kind this client does not know has no list to join.
        if (type >= 0 && type < forms.size())
            forms[type].ApplyFormIds += FmtAllMail->AsString(row, QStringLiteral("apply_id")) + QLatin1Char(',');
    }
    // Removes the comma left after the last id: two mails with ids 12 and 15 give "12,15," and
    // then "12,15". Kinds without mails keep an empty list and are passed on as well.
    for (TLumoApplyFormInfo& form : forms)
        if (!form.ApplyFormIds.isEmpty())
            form.ApplyFormIds.chop(1);
    FFormApplyManager->GetApplyFormDetails(forms, *FmtExportCard);
    TLumoExcelOperation::Execute(*FmtExportCard, AFileName, etFormApplyExport);
}

void TMailBoxFrame::UpdateActions() {
    // An export needs a chosen form kind, whether or not the page holds rows.
    FacExport->setEnabled(FcbApplyType->currentIndex() >= 0);
    const bool hasRows = FmtMail->RecordCount() > 0;
    // The check boxes are offered only while the page holds rows.
    FdgMail->SetReadOnly(!hasRows);
    // Ticks only: a double-click opens the mail, it never edits a cell.
    FdgMail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The frozen part is a view with edit triggers of its own, and the grid may have none, hence
    // the null test.
    if (FdgMail->FrozenView())
        FdgMail->FrozenView()->setEditTriggers(QAbstractItemView::NoEditTriggers);
}
