/*
 * Lets the logged-in user set a new password, entered twice. CheckUserPassword judges the text;
 * CheckPassword turns that verdict into the hint, the read-only state of the repetition field and
 * the state of the confirm button, and runs on every text change. The event filter adds the length
 * warning when the repetition field is clicked. Confirm compares both entries, applies the rule
 * again and calls FChanger; the dialog is accepted only when that reports success.
 */
#include "shell/controls/password/ChangeUserPasswordFrm.h"

#include "core/session/LumoSessionManager.h"
#include "core/transport/useradmin/LumoUserManager.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/controls/LumoPromptUtils.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Counted in code points; a password of exactly eight passes the length test.
constexpr int kMinimumLength = 8;

const QString kRuleHint = QStringLiteral(" 注：长度大于8位,必须包含字母数字和特殊字符");
const QString kWarningFormat = QStringLiteral(" 注意! 密码%1!");
const QColor kRuleColor(51, 122, 183);

// A named panel holding one line of the dialog, laid out left to right.
QWidget* NewLinePanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(0, 0, 0, 0);
    return panel;
}

// The four ASCII punctuation ranges around the digits and letters: ! to /, : to @, [ to the
// backtick, and { to ~. A space (32) and characters beyond ASCII are not special.
bool IsSpecial(char32_t c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

} // namespace

// Length is judged first, so a short text is pvTooShort whatever it contains. "abc123!" has 7
// characters and is too short, "abcd1234" has 8 but no special character and gives pvMissing,
// "abcd123!" is valid. Characters outside ASCII count towards the length but meet none of the
// three requirements.
TLumoPasswordVerdict CheckUserPassword(const QString& APassword) {
    const QList<uint> chars = APassword.toUcs4(); // characters, not UTF-16 units
    if (chars.size() < kMinimumLength)
        return pvTooShort;
    bool digit = false;
    bool letter = false;
    bool special = false;
    for (const uint c : chars) {
        digit = digit || (c >= '0' && c <= '9');
        letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        special = special || IsSpecial(c);
    }
    return digit && letter && special ? pvValid : pvMissing;
}

TChangeUserPasswordForm::TChangeUserPasswordForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChangeUserPasswordForm"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* panelMain = new QWidget(this);
    panelMain->setObjectName(QStringLiteral("PanelMain"));
    // One panel per line: new password, its repetition, the rule and error line.
    auto* panelNew = NewLinePanel(panelMain, "PanelNewPassword");
    auto* labelPassword = new QLabel(QStringLiteral("新密码："), panelNew);
    labelPassword->setObjectName(QStringLiteral("LabelPassword"));
    FPassword = new QLineEdit(panelNew);
    FPassword->setObjectName(QStringLiteral("edtPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    auto* panelConfirm = NewLinePanel(panelMain, "PanelConfirmpassword");
    auto* labelConfirm = new QLabel(QStringLiteral("确认密码："), panelConfirm);
    labelConfirm->setObjectName(QStringLiteral("LabelConfirmPass"));
    FConfirm = new QLineEdit(panelConfirm);
    FConfirm->setObjectName(QStringLiteral("edtConfirmPassword"));
    FConfirm->setEchoMode(QLineEdit::Password);
    // The repetition cannot be typed until CheckPassword has found the new password valid.
    FConfirm->setReadOnly(true);
    auto* panelHint = NewLinePanel(panelMain, "PanelPasswordHint");
    FHint = new QLabel(panelHint);
    FHint->setObjectName(QStringLiteral("LabelPasswordHint"));
    FHint->setTextFormat(Qt::PlainText);
    ShowHint(kRuleHint, kRuleColor);
    // Both captions get the wider one's width, so the two input fields start at the same x
    // position.
    const int labelWidth = qMax(labelPassword->sizeHint().width(), labelConfirm->sizeHint().width());
    for (QLabel* label : {labelPassword, labelConfirm})
        label->setFixedWidth(labelWidth);
    panelNew->layout()->addWidget(labelPassword);
    panelNew->layout()->addWidget(FPassword);
    panelConfirm->layout()->addWidget(labelConfirm);
    panelConfirm->layout()->addWidget(FConfirm);
    panelHint->layout()->addWidget(FHint);
    auto* fields = new QVBoxLayout(panelMain);
    for (QWidget* panel : {panelNew, panelConfirm, panelHint})
        fields->addWidget(panel);

    auto* panelBottom = new QWidget(this);
    panelBottom->setObjectName(QStringLiteral("PanelBottom"));
    FConfirmButton = new QPushButton(QStringLiteral("确定"), panelBottom);
    FConfirmButton->setObjectName(QStringLiteral("btnConfim"));
    FConfirmButton->setEnabled(false);
    // Push buttons in a QDialog are auto-default unless told otherwise; with this off on both,
    // Enter in an input field presses neither.
    FConfirmButton->setAutoDefault(false);
    FCancelButton = new QPushButton(QStringLiteral("取消"), panelBottom);
    FCancelButton->setObjectName(QStringLiteral("btnCancel"));
    FCancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout(panelBottom);
    buttons->addStretch(1);
    buttons->addWidget(FConfirmButton);
    buttons->addWidget(FCancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panelMain);
    layout->addWidget(panelBottom);

    FacMain = LumoModuleWidgets::NewActionList(this);
    FActConfirm = LumoModuleWidgets::NewAction(FacMain, "actConfirm", QStringLiteral("确定"));
    FActCancel = LumoModuleWidgets::NewAction(FacMain, "actCancel", QStringLiteral("取消"));
    // A click only triggers the action, and the action does the work, so both ways in end in the
    // same slot.
    LumoConnect(FConfirmButton, &QPushButton::clicked, FActConfirm, &QAction::trigger);
    LumoConnect(FCancelButton, &QPushButton::clicked, FActCancel, &QAction::trigger);
    LumoConnect(FActConfirm, &QAction::triggered, this, &TChangeUserPasswordForm::Confirm);
    LumoConnect(FActCancel, &QAction::triggered, this, &QDialog::reject);
    // Every change of the text, typed, pasted or set, goes through the rule.
    LumoConnect(FPassword, &QLineEdit::textChanged, this, &TChangeUserPasswordForm::CheckPassword);
    // The filter sees the mouse press before the field handles it.
    FConfirm->installEventFilter(this);

    // Confirm reaches the server call only through this function object; its result decides
    // whether the dialog closes.
    FChanger = [](int AUserId, const QString& APassword) {
        return LumoUserManager::TLumoUserManager::Instance()->ChangeUserPassword(AUserId, APassword);
    };
}

// True only when the password was changed; cancelling or closing the dialog gives false.
bool TChangeUserPasswordForm::Execute(QWidget* parent) {
    TChangeUserPasswordForm form(parent);
    return form.exec() == QDialog::Accepted;
}

void TChangeUserPasswordForm::ShowHint(const QString& AText, const QColor& AColor) {
    FHint->setText(AText);
    QPalette palette = FHint->palette();
    palette.setColor(QPalette::WindowText, AColor);
    FHint->setPalette(palette);
}

bool TChangeUserPasswordForm::CheckPassword() {
    switch (CheckUserPassword(FPassword->text())) {
    // Only the button changes here. The hint and the repetition field stay as they are while the
    // user is still typing; the length warning comes from eventFilter.
    case pvTooShort:
        FConfirmButton->setEnabled(false);
        return false;
    case pvMissing:
        ShowHint(kWarningFormat.arg(QStringLiteral("需包含字母数字和特殊字符")), Qt::red);
        FConfirm->setReadOnly(true);
        FConfirmButton->setEnabled(false);
        return false;
    case pvValid:
        break;
    }
    // Replaces a red warning left from an earlier state with the normal rule text.
    ShowHint(kRuleHint, kRuleColor);
    FConfirm->setReadOnly(false);
    // Enabled for a valid new password even while the repetition differs or is empty; Confirm
    // catches that.
    FConfirmButton->setEnabled(true);
    return true;
}

bool TChangeUserPasswordForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FConfirm && event->type() == QEvent::MouseButtonPress &&
        CheckUserPassword(FPassword->text()) == pvTooShort) {
        ShowHint(kWarningFormat.arg(QStringLiteral("长度需大于八位")), Qt::red);
        FConfirm->setReadOnly(true);
        FConfirmButton->setEnabled(false);
    }
    // The click is not swallowed: the field still receives it and can take the focus.
    return QDialog::eventFilter(watched, event);
}

void TChangeUserPasswordForm::Confirm() {
    // Checked before the rule; a mismatch leaves the dialog open with both entries intact.
    if (FPassword->text() != FConfirm->text()) {
        LumoPromptUtils::ShowInfo(QStringLiteral("两次密码不一致，请重新输入"));
        return;
    }
    // The rule once more: the button is not the only way to get here.
    if (!CheckPassword())
        return;
    // The user id is read from the session at this moment. When the change fails, the dialog stays
    // open for another try.
    if (FChanger(TLumoSessionManager::Instance()->UserId(), FPassword->text()))
        accept();
}
