/*
 * Shows a message in a modal form with a single OK button. The constructor builds the form and
 * ties the button to an action that accepts the dialog. ShowInfoMessage sets the text, describes
 * the form in a TLumoPrompt and passes RunPrompt a callback that executes it.
 */
#include "shell/controls/ShowInfoMessageFrm.h"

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

TShowInfoMessageForm::TShowInfoMessageForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShowInfoMessageForm"));
    setWindowTitle(QStringLiteral("提示"));
    const TLumoMessageFormParts parts = BuildMessageForm(
        this, QStyle::SP_MessageBoxInformation, QStringLiteral("pngshpbtnPrompt"), QStringLiteral("LabelMarkWord"));
    FLabelMarkWord = parts.Message;
    FpngshpbtnPrompt = parts.Picture;
    FactOk = new QAction(QStringLiteral("确定"), this);
    FactOk->setObjectName(QStringLiteral("actOk"));
    LumoConnect(FactOk, &QAction::triggered, this, &QDialog::accept);
    FbtnOK = new QPushButton(this);
    FbtnOK->setObjectName(QStringLiteral("btnOK"));
    FbtnOK->setDefault(true);
    // The button is created without a caption; it takes that from the action, along with its state
    // and clicks.
    LinkButtonToAction(FbtnOK, FactOk);
    parts.Buttons->addWidget(FbtnOK);
}

void TShowInfoMessageForm::ShowInfoMessage(const QString& message) {
    // Without an active window the parent is null and the form stands as a top-level window of its
    // own.
    TShowInfoMessageForm form(QApplication::activeWindow());
    const QString shown = LumoShownMessage(message);
    form.LabelMarkWord()->setText(shown);
    TLumoPrompt prompt;
    prompt.Kind = pkInfoForm;
    prompt.Caption = form.windowTitle();
    prompt.Message = shown;
    prompt.Icon = QMessageBox::Information;
    prompt.Buttons = {IDOK};
    prompt.Dialog = &form;
    RunPrompt(prompt, [&form] {
        form.exec();
        // However the form was closed, the callback reports IDOK, and the caller gets no result.
        return IDOK;
    });
}
