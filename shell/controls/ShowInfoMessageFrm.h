#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;
class TPngShapeButton;

// The own information form, used where the layer shows no task dialogs.
class TShowInfoMessageForm : public QDialog {
    Q_OBJECT

public:
    explicit TShowInfoMessageForm(QWidget* parent = nullptr);

    // Creates the form, shows the message (plain text) modally and frees it.
    static void ShowInfoMessage(const QString& message);

    QLabel* LabelMarkWord() const { return FLabelMarkWord; }
    QAction* actOk() const { return FactOk; }
    QPushButton* btnOK() const { return FbtnOK; }

private:
    QLabel* FLabelMarkWord;
    TPngShapeButton* FpngshpbtnPrompt;
    QAction* FactOk;
    QPushButton* FbtnOK;
};
