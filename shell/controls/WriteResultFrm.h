#pragma once

#include <QDialog>

class QAction;
class QPlainTextEdit;
class QPushButton;

// Shows the outcome of a batch operation; "copy" puts the full message on the clipboard.
class TWriteResultForm : public QDialog {
    Q_OBJECT

public:
    explicit TWriteResultForm(QWidget* parent = nullptr);

    // Shows message modally (plain text); the full message is what the copy action copies.
    static void Execute(const QString& message, const QString& allMessage);

    const QString& AllMessage() const { return FAllMessage; }
    void SetAllMessage(const QString& value) { FAllMessage = value; }
    QPlainTextEdit* memResult() const { return FmemResult; }
    QAction* acCopyResult() const { return FacCopyResult; }
    QAction* acExit() const { return FacExit; }

private:
    QString FAllMessage;
    QPlainTextEdit* FmemResult;
    QAction* FacCopyResult;
    QAction* FacExit;
    QPushButton* FbtnCopyResult;
    QPushButton* FbtnExit;
};
