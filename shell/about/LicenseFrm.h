#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

// A read-only rich-text window for the agreement and copyright texts, built entirely in code.
class TLicenseForm : public QDialog {
    Q_OBJECT
public:
    explicit TLicenseForm(QWidget* parent = nullptr);

    QTextBrowser* RichEdit() const { return FRichEdit; }
    QPushButton* CloseButton() const { return FClose; }
    QPushButton* PrintButton() const { return FPrint; }

private:
    void Print();

    QTextBrowser* FRichEdit = nullptr;
    QPushButton* FClose = nullptr;
    QPushButton* FPrint = nullptr;
};

// The rich text of a "TVX" resource (":/TVX/<name>"), empty when there is none.
QString TvxRichText(const QString& AResourceName);

// Shows a "TVX" rich-text resource in a new modal TLicenseForm captioned ATitle; with
// AUseActiveFormLook the window takes the active window's font and client size. False, and no
// window, when the resource is missing. The window runs through the prompt layer (LumoPrompt.h),
// whose handler can answer it.
bool ShowLicenseText(const QString& ATitle, const QString& AResourceName, bool AUseActiveFormLook);
