/*
 * Shows rich text from the program's Qt resources in a modal window that the user can close or
 * print. ShowLicenseText loads the text first and builds the form only when there is some, then
 * fits the form to the active window if asked and centres it. Both the window and its print dialog
 * run through RunPrompt, which gets the real exec call as a callback.
 */
#include "shell/about/LicenseFrm.h"

#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoConnect.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

TLicenseForm::TLicenseForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LicenseForm"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(550, 440);
    auto* client = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(12, 12, 10, 12);
    FRichEdit = new QTextBrowser(client);
    FRichEdit->setObjectName(QStringLiteral("FRichEdit"));
    FRichEdit->setReadOnly(true);
    // Without this a click on a link would make the browser load the target in place of the shown
    // text.
    FRichEdit->setOpenLinks(false);
    FRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    clientLayout->addWidget(FRichEdit);

    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(43);
    auto* line = new QFrame(bottom);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    FPrint = new QPushButton(QStringLiteral("打印"), bottom);
    FPrint->setToolTip(QStringLiteral("打印最终用户许可协议"));
    FPrint->setFixedSize(75, 25);
    FClose = new QPushButton(QStringLiteral("关闭"), bottom);
    FClose->setToolTip(QStringLiteral("关闭当前窗口"));
    FClose->setFixedSize(75, 25);
    FClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 10, 0);
    buttons->addStretch(1);
    buttons->addWidget(FPrint);
    buttons->addSpacing(9);
    buttons->addWidget(FClose);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 8);
    bottomLayout->addWidget(line);
    bottomLayout->addStretch(1);
    bottomLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives the text all extra height; the button strip stays at its fixed 43
    // pixels.
    layout->addWidget(client, 1);
    layout->addWidget(bottom);
    // Close ends exec the same way as Esc does, so both give QDialog::Rejected.
    LumoConnect(FClose, &QPushButton::clicked, this, &QDialog::reject);
    LumoConnect(FPrint, &QPushButton::clicked, this, &TLicenseForm::Print);
}

void TLicenseForm::Print() {
    // The printer list is read afresh each time: a printer may have been installed meanwhile.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        RunMessageBox(QStringLiteral("没有检测到打印机，请安装打印机后再试"), QStringLiteral("打印"),
                      MB_ICONWARNING | MB_OK);
        return;
    }
    QPrinter printer;
    printer.setDocName(windowTitle());
    // The dialog writes the user's choices into printer, so printer must be declared first and
    // outlive it.
    QPrintDialog dialog(&printer, this);
    TLumoPrompt prompt;
    prompt.Kind = pkPrintDialog;
    prompt.Caption = dialog.windowTitle();
    prompt.Dialog = &dialog;
    // The dialog's result is turned into a message-box code, and any answer but IDOK leaves
    // without printing.
    if (RunPrompt(prompt, [&] { return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL; }) != IDOK)
        return;
    FRichEdit->print(&printer);
}

// A missing resource and an empty one give the same empty string, so callers can't tell them
// apart.
QString TvxRichText(const QString& AResourceName) {
    QFile file(QStringLiteral(":/TVX/") + AResourceName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool ShowLicenseText(const QString& ATitle, const QString& AResourceName, bool AUseActiveFormLook) {
    const QString text = TvxRichText(AResourceName);
    if (text.isEmpty())
        return false;
    TLicenseForm form;
    form.setWindowTitle(ATitle);
    form.RichEdit()->setToolTip(ATitle);
    form.RichEdit()->setHtml(text);
    // This must come before the centring below, which uses the form's final size.
    if (QWidget* active = QApplication::activeWindow(); AUseActiveFormLook && active) {
        form.setFont(active->font());
        form.resize(active->size());
    }
    // On a free area of 1920 x 1040 at (0, 0) the default 550 x 440 form moves to (959 - 274, 519
    // - 219) = (685, 300).
    if (QScreen* screen = QApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    TLumoPrompt prompt;
    prompt.Kind = pkMessageBox;
    prompt.Caption = ATitle;
    prompt.Dialog = &form;
    // The answer is dropped: true means that the text was found and the prompt ran, not how it
    // ended.
    RunPrompt(prompt, [&] { return form.exec(); });
    return true;
}
