/*
 * Shows a result text in a read-only box and offers to copy a second, separately held text.
 * Execute sets both texts, describes the form in a TLumoPrompt and passes RunPrompt a callback
 * that executes it modally. The buttons work through actions, so triggering an action directly has
 * the same effect as a click.
 */
#include "shell/controls/WriteResultFrm.h"

#include "shell/controls/LumoActionLink.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TWriteResultForm::TWriteResultForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WriteResultForm"));
    setWindowTitle(QStringLiteral("执行结果"));
    resize(520, 360);
    auto* root = new QVBoxLayout(this);
    FmemResult = new QPlainTextEdit(this);
    FmemResult->setObjectName(QStringLiteral("memResult"));
    FmemResult->setReadOnly(true);
    root->addWidget(FmemResult, 1);
    FacCopyResult = new QAction(QStringLiteral("复制结果"), this);
    FacCopyResult->setObjectName(QStringLiteral("acCopyResult"));
    // Reads FAllMessage when triggered, so a text set after construction is the one copied. What
    // the box shows, or what is selected in it, plays no part.
    LumoConnect(FacCopyResult, &QAction::triggered, this,
                [this] { QGuiApplication::clipboard()->setText(FAllMessage); });
    FacExit = new QAction(QStringLiteral("退出"), this);
    FacExit->setObjectName(QStringLiteral("acExit"));
    LumoConnect(FacExit, &QAction::triggered, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width and keeps both buttons at the right edge.
    buttons->addStretch(1);
    FbtnCopyResult = new QPushButton(this);
    FbtnCopyResult->setObjectName(QStringLiteral("btnCopyResult"));
    LinkButtonToAction(FbtnCopyResult, FacCopyResult);
    FbtnExit = new QPushButton(this);
    FbtnExit->setObjectName(QStringLiteral("btnExit"));
    LinkButtonToAction(FbtnExit, FacExit);
    buttons->addWidget(FbtnCopyResult);
    buttons->addWidget(FbtnExit);
    root->addLayout(buttons);
}

void TWriteResultForm::Execute(const QString& message, const QString& allMessage) {
    TWriteResultForm form(QApplication::activeWindow());
    form.SetAllMessage(allMessage);
    // Plain text, so markup in the message appears literally.
    form.memResult()->setPlainText(message);
    TLumoPrompt prompt;
    prompt.Kind = pkResultForm;
    prompt.Caption = form.windowTitle();
    prompt.Message = message;
    // The prompt carries both texts: the shown one as Message and the one for copying as Detail.
    prompt.Detail = allMessage;
    prompt.Buttons = {IDOK};
    prompt.Dialog = &form;
    RunPrompt(prompt, [&form] {
        form.exec();
        return IDOK;
    });
}
