#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;
class TPngShapeButton;

// The own Yes/No form, used where the layer shows no task dialogs. It answers IDYES or IDNO; a form
// closed without either answers IDNO.
class TShowConfrimMessageForm : public QDialog {
    Q_OBJECT

public:
    explicit TShowConfrimMessageForm(QWidget* parent = nullptr);

    static int ShowConfirmMessage(const QString& message);

    int Result() const { return FResult; }
    QLabel* LabMessage() const { return FLabMessage; }
    QAction* actOk() const { return FactOk; }
    QAction* actCancel() const { return FactCancel; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnCancel() const { return FbtnCancel; }

private:
    int FResult;
    QLabel* FLabMessage;
    TPngShapeButton* FpngshpbtnInquiry;
    QAction* FactOk;
    QAction* FactCancel;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
};
