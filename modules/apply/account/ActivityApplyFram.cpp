/*
 * Fills in, checks and files the application for a trial activity, whose products are licensed for
 * a number of days or between two dates. Plain and consumption products live in two lists that
 * RebuildRows draws into one table; the lists, not the table, are what gets filed.
 * FActivityContext takes the period, region and trial type as soon as they change, while
 * GatherApply collects the remaining texts and copies the whole into FApplyContext for FileApply.
 * ValidateApply reads the period's text only for its form and then judges the dates already held
 * in FActivityContext.
 */
#include "modules/apply/account/ActivityApplyFram.h"

#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/apply/account/LumoAccountProductLines.h"
#include "modules/pickers/product/ProductFeatureSelectFram.h"
#include "modules/pickers/product/ProductSelectFram.h"
#include "platform/memtable/MemTableEh.h"
#include "platform/settings/Config.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/HintEdit.h"
#include "shell/controls/LumoComboBoxHelper.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace LumoModuleWidgets;
using namespace LumoAccountProductLines;
using platform::TDateTime;

namespace {

// Licence type and combo position differ by this constant: ChosenLicenseType adds it and LoadApply
// subtracts it. The region names must therefore follow the order of the licence types without a
// gap.
constexpr int FirstRegionType = ltLocalActivity;
// Handed to both product pickers and written to the products when the way of licensing is
// switched.
constexpr int CommonTrialDays = 30;

TLumoApplyKind ActivityApplyKind() {
    TLumoApplyKind kind;
    kind.ApplyType = atActivityApply;
    kind.TopicPattern = QStringLiteral("%s@%s（%s）@申请试用授权活动");
    kind.StoreCatchesExceptions = true;
    kind.SubmitCatchesExceptions = true;
    kind.FetchIdAfterSubmit = false;
    kind.RejectSuccessText = QStringLiteral("执行审批成功");
    return kind;
}

THintEdit* NewHintEdit(QWidget* parent, const char* name, const QString& hint) {
    auto* edit = new THintEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetStartHint(hint);
    SetEditorReadOnly(edit, false);
    return edit;
}

// In this format mm is the month. The Qt patterns in ReadPeriod need MM for it, because mm means
// minutes there.
QString PeriodText(TDateTime AStart, TDateTime AEnd) {
    return QStringLiteral("%1 to %2")
        .arg(AStart.Format(QStringLiteral("yyyy-mm-dd")), AEnd.Format(QStringLiteral("yyyy-mm-dd")));
}

// The period as the edit shows it, "yyyy-mm-dd to yyyy-mm-dd", typed or chosen; false for any
// other text.
bool ReadPeriod(const QString& AText, TDateTime& AStart, TDateTime& AEnd) {
    // Both ends are anchored, so text before or after the period makes it fail; only blanks are
    // allowed there. The pattern checks the shape alone and is compiled once, being static.
    static const QRegularExpression period(QStringLiteral(R"(^\s*(\d{4}-\d{2}-\d{2})\s+to\s+(\d{4}-\d{2}-\d{2})\s*$)"));
    const QRegularExpressionMatch match = period.match(AText);
    if (!match.hasMatch())
        return false;
    const QDate start = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    const QDate end = QDate::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd"));
    // Month 13 or day 31 of a month with 30 days fits the pattern but gives an invalid QDate, so
    // it is turned away here.
    if (!start.isValid() || !end.isValid())
        return false;
    // The results are written only after every check has passed, so a caller keeps its old values
    // when the text is not a period.
    AStart = TDateTime::FromDate(start.year(), start.month(), start.day());
    AEnd = TDateTime::FromDate(end.year(), end.month(), end.day());
    return true;
}

// toInt also fails on a number too large for int. The 0 given for "12a" or "99999999999" lies
// below the lower limit of 1 in ValidateApply, so such text is refused as out of range.
int IntegerOrZero(const QString& AText) {
    bool ok = false;
    const int value = AText.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// The label, WithoutMailDomain and GatherApply all take the domain from here, so the part cut off
// for display is the part put back for filing.
QString TActivityApplyFrame::CompanyMailDomain() {
    return platform::config::Value(QString::fromLatin1(platform::config::kCompanyMailDomain));
}

// Only the company domain at the end is the part the label shows; the same text elsewhere in the
// address belongs to the account name.
QString TActivityApplyFrame::WithoutMailDomain(const QString& AText) {
    // The at sign is part of the comparison, so a longer domain that merely ends in the same
    // letters is not cut. An address of another domain is returned whole.
    const QString domain = QLatin1Char('@') + CompanyMailDomain();
    if (AText.endsWith(domain, Qt::CaseInsensitive))
        return AText.left(AText.size() - domain.size());
    return AText;
}

int TActivityApplyFrame::ChosenLicenseType() const {
    // No region chosen is no licence type, never the type before the list.
    const int index = FcbAuthorizeType->currentIndex();
    // The reverse of the selection in LoadApply: position 2 gives FirstRegionType + 2, and loading
    // that type leads back to position 2.
    return index < 0 ? 0 : index + FirstRegionType;
}

bool TActivityApplyFrame::IsValidTestAccounts(const QString& AText) {
    // Parts are tested as they stand. A trailing comma gives an empty last part and a blank after
    // a comma stays on the next account, and both must pass the same tests as any other part.
    for (const QString& part : AText.split(QLatin1Char(',')))
        if (!IsMobileNumber(part) && !IsEmailAddress(part))
            return false;
    return true;
}

TActivityApplyFrame::TActivityApplyFrame(QWidget* owner, TBaseFrameContext* context)
    : TLumoAccountFormFrame(owner, context, ActivityApplyKind(), true) {
    FcbAuthorizeType = NewCombo(this, "cbAuthorizeType");
    FedtDomainEmail = NewEdit(this, "edtDomainEmail");
    FlabEmailContent = NewLabel(this, QLatin1Char('@') + CompanyMailDomain());
    FlabEmailContent->setObjectName(QStringLiteral("labEmailContent"));
    // The edit and the domain label share one widget so that the pair takes up a single header
    // field.
    auto* mail = new QWidget(this);
    auto* mailLayout = new QHBoxLayout(mail);
    mailLayout->setContentsMargins(0, 0, 0, 0);
    mailLayout->addWidget(FedtDomainEmail, 1);
    mailLayout->addWidget(FlabEmailContent);
    AddHeaderField(QStringLiteral("活动区域："), FcbAuthorizeType);
    AddHeaderField(QStringLiteral("申请人邮箱："), mail);
    FedtActivityName = NewHintEdit(this, "edtActivityName", QStringLiteral("5-50个字符"));
    FedtActivityLimit = NewHintEdit(this, "edtActivityLimit", QStringLiteral("请选择活动时限"));
    FedtLimitCount = NewHintEdit(this, "edtLimitCount", QStringLiteral("1~50000"));
    FedtPersonLimitCount = NewHintEdit(this, "edtPersonLimitCount", QStringLiteral("1~5"));
    FedtTestAccount = NewHintEdit(this, "edtTestAccount", QStringLiteral("多个测试账号请用英文逗号隔开"));
    FedtActivityCode = NewHintEdit(this, "edtActivityCode", QString());
    AddHeaderField(QStringLiteral("活动名称："), FedtActivityName);
    AddHeaderField(QStringLiteral("活动时限："), FedtActivityLimit);
    AddHeaderField(QStringLiteral("总领取次数："), FedtLimitCount);
    AddHeaderField(QStringLiteral("个人领取次数："), FedtPersonLimitCount);
    AddHeaderField(QStringLiteral("测试账户："), FedtTestAccount);
    AddHeaderField(QStringLiteral("活动编码："), FedtActivityCode);

    FacAddProductFeature = NewAction(acMain(), "acAddProductFeature", QStringLiteral("添加消费型产品"));
    FacLicenseDays = NewAction(acMain(), "acLicenseDays", QStringLiteral("按天数授权"));
    FacLicenseDates = NewAction(acMain(), "acLicenseDates", QStringLiteral("按日期授权"));
    FpnlActivityReminds = new QWidget(this);
    FpnlActivityReminds->setObjectName(QStringLiteral("pnlActivityReminds"));
    auto* reminds = new QHBoxLayout(FpnlActivityReminds);
    reminds->setContentsMargins(0, 0, 0, 0);
    FlabTimeRemind = NewLabel(FpnlActivityReminds, QStringLiteral("授权方式："));
    FlabTimeRemind->setObjectName(QStringLiteral("labTimeRemind"));
    FbtnTimeDays = new QRadioButton(QStringLiteral("按天数"), FpnlActivityReminds);
    FbtnTimeDays->setObjectName(QStringLiteral("btnTimeDays"));
    FbtnTimeDates = new QRadioButton(QStringLiteral("按日期"), FpnlActivityReminds);
    FbtnTimeDates->setObjectName(QStringLiteral("btnTimeDates"));
    // Agrees with the pttDate that InitNewUI stores and with the columns InitUI shows for a new
    // form.
    FbtnTimeDates->setChecked(true);
    reminds->addWidget(FlabTimeRemind);
    reminds->addWidget(FbtnTimeDays);
    reminds->addWidget(FbtnTimeDates);
    reminds->addStretch(1);
    reminds->addWidget(NewToolButton(FpnlActivityReminds, "btnAdd", acAdd()));
    reminds->addWidget(NewToolButton(FpnlActivityReminds, "btnAddProductFeature", FacAddProductFeature));
    BodyLayout()->addWidget(FpnlActivityReminds);
    FmtActivityApply = NewProductTable(this, "mtActivityApply", true);
    FdgActivityApply = NewProductGrid(this, "dgActivityApply", FmtActivityApply);
    BodyLayout()->addWidget(FdgActivityApply, 1);
    AddMemoPanels();

    LumoConnect(acAdd(), &QAction::triggered, this, &TActivityApplyFrame::AddProducts);
    LumoConnect(FacAddProductFeature, &QAction::triggered, this, &TActivityApplyFrame::AddProductFeature);
    LumoConnect(FacLicenseDays, &QAction::triggered, this, [this] { SetTrialType(pttDay); });
    LumoConnect(FacLicenseDates, &QAction::triggered, this, [this] { SetTrialType(pttDate); });
    // The clicked signal is used because setChecked does not emit it. InitUI can thus check the
    // button of a stored form without running SetTrialType, which would overwrite the products'
    // terms. Going through the action also means that a disabled action stops the switch.
    LumoConnect(FbtnTimeDays, &QRadioButton::clicked, FacLicenseDays, &QAction::trigger);
    LumoConnect(FbtnTimeDates, &QRadioButton::clicked, FacLicenseDates, &QAction::trigger);
    // QLineEdit has no signal for a mouse click, so the press is caught in eventFilter.
    FedtActivityLimit->installEventFilter(this);
    // A period typed in the form the edit shows is the period, as one chosen in the calendar.
    LumoConnect(FedtActivityLimit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only typing emits textEdited, so the setText calls in SetActivityPeriod and LoadApply do
        // not come through here. Half-typed text leaves the last period in FActivityContext;
        // ValidateApply reads the edit again and refuses such text.
        TDateTime start, end;
        if (ReadPeriod(text, start, end)) {
            FActivityContext.StartDate = start;
            FActivityContext.EndDate = end;
        }
    });
}

// A disabled edit opens no calendar, so disabling the activity's edits on a locked form closes
// this way of changing the period too.
bool TActivityApplyFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Called from Qt's event dispatch: nothing raised here may unwind through it.
    // The calendar opens on the press of a click, as a combo box opens its list: the edit takes
    // typed text too, so the release is no longer the edit's alone.
    if (AWatched == FedtActivityLimit && AEvent->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton && FedtActivityLimit->isEnabled())
        LumoGuarded([this] { edtActivityLimitClick(); });
    // The base decides whether the event is consumed; opening the calendar does not by itself
    // swallow the press.
    return TLumoAccountFormFrame::eventFilter(AWatched, AEvent);
}

void TActivityApplyFrame::edtActivityLimitClick() {
    // The answer arrives through the callback, and the sender is compared so that a range chosen
    // for another control is ignored.
    DateRangeFrame()->Popup(FedtActivityLimit, [this](QObject* sender, TDateTime start, TDateTime end) {
        if (sender == FedtActivityLimit)
            SetActivityPeriod(start, end);
    });
}

// Text and dates are set together here, so the edit shows the same period that GatherApply will
// file.
void TActivityApplyFrame::SetActivityPeriod(TDateTime AStartDate, TDateTime AEndDate) {
    FedtActivityLimit->setText(PeriodText(AStartDate, AEndDate));
    // The palette is copied, changed and put back, so only the text colour differs afterwards.
    QPalette palette = FedtActivityLimit->palette();
    palette.setColor(QPalette::Text, Qt::black);
    FedtActivityLimit->setPalette(palette);
    FActivityContext.StartDate = AStartDate;
    FActivityContext.EndDate = AEndDate;
}

// LockSubmittedForm and acMainUpdate both walk this list, so an edit added to the activity has to
// be added here to be locked with the others.
QList<THintEdit*> TActivityApplyFrame::ActivityEdits() const {
    return {FedtActivityName,     FedtActivityLimit, FedtLimitCount,
            FedtPersonLimitCount, FedtTestAccount,   FedtActivityCode};
}

void TActivityApplyFrame::DoCreate() {
    TLumoAccountFormFrame::DoCreate();
    // Matches the first region, which InitKindUI selects. The combo's change handler is connected
    // only in InitUI and does not report that first selection, yet AddProducts passes this value
    // to the picker.
    FActivityContext.LicenseType = ltLocalActivity;
}

void TActivityApplyFrame::InitKindUI() {
    TComboBoxHelper::Bind(FcbAuthorizeType, 0);
    // The regions must be in the combo before LoadApply runs, since it checks the stored position
    // against their number.
    for (const QString& region : ActivityRegionNames())
        FcbAuthorizeType->addItem(region);
    FcbAuthorizeType->setCurrentIndex(0);
    // The mailbox is not typed. It comes from the session, the chosen applicant or the stored
    // form.
    FedtDomainEmail->setEnabled(false);
}

void TActivityApplyFrame::InitUI() {
    TLumoAccountFormFrame::InitUI();
    // Relies on the base call having loaded a stored form, since the trial type is read from
    // FActivityContext. Any type other than pttDate checks the button for days.
    if (FApplyMode != amNew) {
        const auto trialType = TLumoProductTrialType(FActivityContext.TrialType);
        (trialType == pttDate ? FbtnTimeDates : FbtnTimeDays)->setChecked(true);
        ShowTrialColumns(trialType);
    } else {
        ShowTrialColumns(pttDate);
    }
    const bool editing = FApplyMode == amNew || FApplyMode == amEdit;
    // The radio buttons work through these two actions, so disabling the actions blocks the switch
    // even apart from hiding the buttons.
    SetActionsEnabled({FacLicenseDates, FacLicenseDays}, editing);
    for (QWidget* widget : {static_cast<QWidget*>(FbtnTimeDates), static_cast<QWidget*>(FbtnTimeDays),
                            static_cast<QWidget*>(FlabTimeRemind), FpnlActivityReminds})
        widget->setVisible(editing);
    // Connected after the base set-up, so a region selected up to then does not write into
    // FActivityContext. From here on each choice is stored at once for the product picker.
    LumoConnect(FcbAuthorizeType, &QComboBox::currentIndexChanged, this,
                [this](int) { FActivityContext.LicenseType = ChosenLicenseType(); });
    acMainUpdate();
}

void TActivityApplyFrame::InitNewUI() {
    TLumoAccountFormFrame::InitNewUI();
    FedtDomainEmail->setText(WithoutMailDomain(TLumoSessionManager::Instance()->Email()));
    // AddProducts and AddProductFeature read the trial type from here, so it needs a value before
    // the user touches the radio buttons.
    FActivityContext.TrialType = pttDate;
}

void TActivityApplyFrame::InitApprovalUI() {
    TLumoAccountFormFrame::InitApprovalUI();
    // Locked after the base set-up so that the stored region can be selected first.
    LockCombo(FcbAuthorizeType);
    SetActionsVisible({acAdd(), FacAddProductFeature}, false);
}

void TActivityApplyFrame::InitViewUI() {
    TLumoAccountFormFrame::InitViewUI();
    LockCombo(FcbAuthorizeType);
    SetActionsVisible({acAdd(), FacAddProductFeature}, false);
}

bool TActivityApplyFrame::LoadApply() {
    // A failed fetch returns before any editor or product list is changed.
    if (!FFormApplyManager->GetActivityApply(FApplyId, FApplyContext, FApplyStateContext))
        return false;
    LoadHeader(FApplyContext);
    // The whole record is kept because the period and the trial type are not read back from
    // editors when filing; GatherApply passes on what is held here.
    FActivityContext = FApplyContext.ActivityInfo;
    FedtDomainEmail->setText(WithoutMailDomain(FActivityContext.ApplyEmail));
    FedtActivityName->setText(FActivityContext.Name);
    // A zero start date means that no period was stored, and the edit stays empty instead of
    // showing a meaningless date.
    FedtActivityLimit->setText(FActivityContext.StartDate.IsZero()
                                   ? QString()
                                   : PeriodText(FActivityContext.StartDate, FActivityContext.EndDate));
    FedtLimitCount->setText(FActivityContext.ApplyLimit);
    FedtPersonLimitCount->setText(FActivityContext.PersonParticipateLimit);
    FedtTestAccount->setText(FActivityContext.TestAccount);
    FedtActivityCode->setText(FActivityContext.ApplyCode);
    // A stored type outside the regions' list selects none rather than a position before the list.
    const int region = FApplyContext.LicenseType - FirstRegionType;
    // With no region selected ChosenLicenseType gives 0 and ValidateApply asks for a region, so
    // the user has to choose one before filing.
    FcbAuthorizeType->setCurrentIndex(region >= 0 && region < FcbAuthorizeType->count() ? region : -1);
    // Both lists are emptied first, since the loop below appends and a second load would otherwise
    // double the products.
    FProductInfos.clear();
    FConsumeProductInfos.clear();
    // Lines with features are consumption products.
    for (const TLumoProductInfo& product : FApplyContext.Products)
        (product.FeatureList.isEmpty() ? FProductInfos : FConsumeProductInfos) << product;
    RebuildRows();
    return true;
}

// Only the state is wanted. The fetched form goes into a local, so what the user sees and
// FApplyContext stay as they are.
bool TActivityApplyFrame::ReloadApplyState(TLumoApplyStateContext& AStateContext) {
    TLumoActivityApplyContext reloaded;
    return FFormApplyManager->GetActivityApply(FApplyId, reloaded, AStateContext);
}

// Plain products come first, then consumption products. GatherApply joins the lists in the same
// order, so the filed lines follow the rows.
void TActivityApplyFrame::RebuildRows() { FillProductRows(*FmtActivityApply, FProductInfos + FConsumeProductInfos); }

void TActivityApplyFrame::GatherApply() {
    GatherHeader();
    // Read once and written to both contexts, so the form and its activity carry the same licence
    // type.
    const int licenseType = ChosenLicenseType();
    FApplyContext.LicenseType = licenseType;
    FApplyContext.Products = FProductInfos + FConsumeProductInfos;
    // The edit holds the part before the at sign, so the domain shown by the label is added back.
    FActivityContext.ApplyEmail = FedtDomainEmail->text().trimmed() + QLatin1Char('@') + CompanyMailDomain();
    FActivityContext.Name = FedtActivityName->text().trimmed();
    FActivityContext.ApplyLimit = FedtLimitCount->text().trimmed();
    FActivityContext.PersonParticipateLimit = FedtPersonLimitCount->text().trimmed();
    FActivityContext.TestAccount = FedtTestAccount->text().trimmed();
    FActivityContext.ApplyCode = FedtActivityCode->text().trimmed();
    FActivityContext.LicenseType = licenseType;
    // Has to be the last step: FApplyContext receives the activity as it stands now, and a field
    // set afterwards would not be filed.
    FApplyContext.ActivityInfo = FActivityContext;
}

// Judges the dates in FActivityContext, not the text, which ValidateApply has already found well
// formed. For whole dates a period that ends on its first day passes with a difference of 0, and
// 180 passes while 181 is refused.
bool TActivityApplyFrame::CheckActivityPeriod(QString& AMessage) {
    if (FActivityContext.EndDate < FActivityContext.StartDate)
        AMessage = QStringLiteral("活动时限错误，请重新选择");
    else if (FActivityContext.EndDate - FActivityContext.StartDate > 180)
        AMessage = QStringLiteral("活动时限最长为180天");
    else
        return true;
    // A rejected period must be chosen again.
    FedtActivityLimit->clear();
    // The dates themselves remain in FActivityContext, but with the edit now empty the next
    // validation stops at ReadPeriod and asks for a period.
    return false;
}

bool TActivityApplyFrame::ValidateApply(QString& AMessage) {
    if (!ValidateHeader(AMessage))
        return false;
    // The tests use trimmed copies because GatherApply files trimmed text, so a name of blanks
    // counts as empty. Its length is counted in UTF-16 units, which makes a common Chinese
    // character count as one, like a Latin letter.
    const QString name = FedtActivityName->text().trimmed();
    // The counts are tested for being empty before their range, since IntegerOrZero gives 0 for
    // empty text and the user would get the range message instead. The personal count is then held
    // against the total: 3 per person with a total of 2 is refused.
    const QString total = FedtLimitCount->text().trimmed();
    const QString person = FedtPersonLimitCount->text().trimmed();
    const QString testAccounts = FedtTestAccount->text().trimmed();
    if (FedtDomainEmail->text().isEmpty())
        AMessage = QStringLiteral("申请人域邮箱为空，无法申请试用授权活动");
    else if (FcbAuthorizeType->currentIndex() < 0)
        AMessage = IncompleteFormText(QStringLiteral("活动区域"));
    else if (FmtActivityApply->RecordCount() == 0)
        AMessage = IncompleteFormText(QStringLiteral("产品数据"));
    else if (name.isEmpty())
        AMessage = QStringLiteral("请输入活动名称");
    else if (name.length() < 5 || name.length() > 50 || !IsValidName(name))
        AMessage = QStringLiteral("活动名称应该在5-50个字符内的中文数字英文和下划线，请重新填写");
    else if (TDateTime start, end; !ReadPeriod(FedtActivityLimit->text(), start, end))
        AMessage = QStringLiteral("请选择活动时限");
    else if (total.isEmpty())
        AMessage = QStringLiteral("请输入总领取次数");
    else if (IntegerOrZero(total) < 1 || IntegerOrZero(total) > 50000)
        AMessage = QStringLiteral("总领取次数范围为1~50000");
    else if (person.isEmpty() || person == QStringLiteral("参与活动时限"))
        AMessage = QStringLiteral("请输入个人领取次数");
    else if (IntegerOrZero(person) < 1 || IntegerOrZero(person) > 5)
        AMessage = QStringLiteral("个人取次数范围为1~5");
    else if (IntegerOrZero(person) > IntegerOrZero(total))
        AMessage = QStringLiteral("总领取次数应大于等于个人取次数");
    else if (testAccounts.isEmpty())
        AMessage = QStringLiteral("请输入测试账户");
    else if (!IsValidTestAccounts(testAccounts))
        AMessage = QStringLiteral("邮箱或者手机号格式不正确，多个测试账号请用英文逗号隔开");
    else
        return CheckActivityPeriod(AMessage);
    // Reached only when one of the tests above has set the message. A form that passes them all
    // leaves through CheckActivityPeriod.
    return false;
}

// Sends FApplyContext, so GatherApply must have copied the activity into it beforehand.
bool TActivityApplyFrame::FileApply(TLumoFormActionType AAction, QString& AApplyId) {
    PrepareFiling(AAction);
    return FFormApplyManager->ActivityApply(FApplyContext, AApplyId);
}

void TActivityApplyFrame::LockSubmittedForm() {
    TLumoAccountFormFrame::LockSubmittedForm();
    // This action is created by this frame and not by the base, so it is locked here.
    FacAddProductFeature->setEnabled(false);
    LockCombo(FcbAuthorizeType);
    FedtDomainEmail->setEnabled(false);
    SetFieldColor(FedtDomainEmail, clInfoBk);
    for (THintEdit* edit : ActivityEdits()) {
        edit->setEnabled(false);
        SetFieldColor(edit, clInfoBk);
    }
    // Switching the way of licensing rewrites the terms of all products, so it is shut off once
    // the form is submitted.
    FbtnTimeDates->setEnabled(false);
    FbtnTimeDays->setEnabled(false);
}

// Only takes editing away and does not give it back, so running it again after InitUI leaves
// locked edits locked.
void TActivityApplyFrame::acMainUpdate() {
    const bool approvalOrView = FApplyMode == amApproval || FApplyMode == amView;
    FlabEmailContent->setVisible(!approvalOrView);
    if (approvalOrView || FSubmited)
        for (THintEdit* edit : ActivityEdits()) {
            edit->setEnabled(false);
            SetFieldColor(edit, clInfoBk);
        }
}

// Replaces the signed-in user's mailbox set by InitNewUI, so the filed address follows the chosen
// applicant.
void TActivityApplyFrame::ApplicantChosen(const TLumoUserInfo& AUser) {
    // The domain account is the mailbox part of the company address.
    FedtDomainEmail->setText(AUser.DomainName);
}

// The two date columns and the column of days exclude each other. A type that is neither pttDate
// nor pttDay hides all three.
void TActivityApplyFrame::ShowTrialColumns(TLumoProductTrialType ATrialType) {
    FdgActivityApply->setColumnHidden(colTrialStartDate, ATrialType != pttDate);
    FdgActivityApply->setColumnHidden(colTrialEndDate, ATrialType != pttDate);
    FdgActivityApply->setColumnHidden(colLicenseValidDays, ATrialType != pttDay);
}

// Gives every product in both lists the default terms, 30 days and one year from now, so terms set
// for single products are lost. Days and dates are both written, so whichever columns are shown
// next have values.
void TActivityApplyFrame::SetTrialType(TLumoProductTrialType ATrialType) {
    const TDateTime now = Now();
    // The loop goes over pointers to the two lists so that the products themselves are changed and
    // not copies.
    for (QList<TLumoProductInfo>* list : {&FProductInfos, &FConsumeProductInfos})
        for (TLumoProductInfo& product : *list) {
            product.TrialDay = CommonTrialDays;
            product.TrialStartDate = now;
            product.TrialEndDate = OneYearAfter(now);
        }
    RebuildRows();
    ShowTrialColumns(ATrialType);
    FActivityContext.TrialType = ATrialType;
}

// The picker starts from the plain products and its answer replaces that list as a whole;
// consumption products are not touched. If the picker is cancelled, nothing changes.
void TActivityApplyFrame::AddProducts() {
    const TDateTime now = Now();
    auto context = std::make_unique<TProductSelectContext>();
    context->SetExistProducts(FProductInfos);
    context->SetCommonTrialType(TLumoProductTrialType(FActivityContext.TrialType));
    context->SetCommonTrialDay(CommonTrialDays);
    context->SetCommonTrialStartDate(now);
    context->SetCommonTrialEndDate(OneYearAfter(now));
    context->SetWithFloatCount(false);
    // Low and high are both 1, so the common user count is fixed at one.
    context->SetCommonUserCountLow(1);
    context->SetCommonUserCountHigh(1);
    // The change handler in InitUI keeps this value in step with the region combo, so the picker
    // is given the region now chosen.
    context->SetDeviceType(TLumoLicenseType(FActivityContext.LicenseType));
    if (!TProductSelectFrame::Execute(context.get()))
        return;
    FProductInfos = context->ProductInfos();
    RebuildRows();
}

// Unlike AddProducts this picks a single product and merges it into the list, so earlier
// consumption products stay.
void TActivityApplyFrame::AddProductFeature() {
    const TDateTime now = Now();
    auto context = std::make_unique<TProductFeatureSelectContext>();
    context->SetCommonTrialType(TLumoProductTrialType(FActivityContext.TrialType));
    context->SetCommonTrialDay(CommonTrialDays);
    context->SetMaxTrialDay(365);
    context->SetCommonTrialStartDate(now);
    context->SetCommonTrialEndDate(OneYearAfter(now));
    if (!TTProductFeatureSelectFrame::Execute(context.get()))
        return;
    // A reference into the context, which lives until the method ends, so it is still valid when
    // the product is copied into the list.
    const TLumoProductInfo& picked = context->ProductInfo();
    // A product is found again by its ID and replaced in place. Picking ID 7 twice leaves one
    // line, with the features and terms of the second pick, where the first one stood.
    auto same = std::find_if(FConsumeProductInfos.begin(), FConsumeProductInfos.end(),
                             [&picked](const TLumoProductInfo& product) { return product.ID == picked.ID; });
    if (same != FConsumeProductInfos.end())
        *same = picked;
    else
        FConsumeProductInfos << picked;
    RebuildRows();
}
