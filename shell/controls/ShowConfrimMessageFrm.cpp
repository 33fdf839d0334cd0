/*
 * Asks a Yes/No question in a modal form and returns IDYES or IDNO. The constructor builds the
 * form around two actions, which the buttons follow; each action stores its answer in FResult and
 * closes the dialog. ShowConfirmMessage fills the form, describes it in a TLumoPrompt and hands
 * both to RunPrompt.
 */
#include "shell/controls/ShowConfrimMessageFrm.h"

#include "shell/controls/LumoActionLink.h"
#include "shell/controls/LumoMessageForm.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/LumoShownText.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// FResult starts as IDNO, so closing the form by Escape or its title bar, which runs neither
// action, still answers No.
TShowConfrimMessageForm::TShowConfrimMessageForm(QWidget* parent) : QDialog(parent), FResult(IDNO) {
    setObjectName(QStringLiteral("ShowConfrimMessageForm"));
    setWindowTitle(QStringLiteral("确认"));
    const TLumoMessageFormParts parts = BuildMessageForm(
        this, QStyle::SP_MessageBoxQuestion, QStringLiteral("pngshpbtnInquiry"), QStringLiteral("LabMessage"));
    FLabMessage = parts.Message;
    FpngshpbtnInquiry = parts.Picture;
    FactOk = new QAction(QStringLiteral("是"), this);
    FactOk->setObjectName(QStringLiteral("actOk"));
    LumoConnect(FactOk, &QAction::triggered, this, [this] {
        FResult = IDYES;
        accept();
    });
    FactCancel = new QAction(QStringLiteral("否"), this);
    FactCancel->setObjectName(QStringLiteral("actCancel"));
    LumoConnect(FactCancel, &QAction::triggered, this, [this] {
        FResult = IDNO;
        reject();
    });
    FbtnOK = new QPushButton(this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter answers Yes unless the focus is on the other button.
    FbtnOK->setDefault(true);
    LinkButtonToAction(FbtnOK, FactOk);
    FbtnCancel = new QPushButton(this);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    LinkButtonToAction(FbtnCancel, FactCancel);
    parts.Buttons->addWidget(FbtnOK);
    parts.Buttons->addWidget(FbtnCancel);
}

int TShowConfrimMessageForm::ShowConfirmMessage(const QString& message) {
    TShowConfrimMessageForm form(QApplication::activeWindow());
    // The label and the prompt record get the same converted text.
    const QString shown = LumoShownMessage(message);
    form.LabMessage()->setText(shown);
    TLumoPrompt prompt;
    prompt.Kind = pkConfirmForm;
    prompt.Caption = form.windowTitle();
    prompt.Message = shown;
    prompt.Icon = QMessageBox::Question;
    prompt.Buttons = {IDYES, IDNO};
    prompt.Dialog = &form;
    // The answer is read from FResult, not from exec's return value. The form is captured by
    // reference and lives on this stack frame until RunPrompt returns.
    return RunPrompt(prompt, [&form] {
        form.exec();
        return form.Result();
    });
}
