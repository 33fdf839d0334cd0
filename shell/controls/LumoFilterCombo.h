#pragma once

#include <QObject>

class QComboBox;
class QLineEdit;

// A combo box whose list is filtered by what is typed into an edit beside it. While the list is
// dropped down the keyboard stays with the edit: a typed character closes the list and goes on
// into the edit (which filters and drops the list down again); the arrows, Enter and Esc still
// move in and choose from the list. Owned by the combo box:
//
//   TLumoFilterCombo::Bind(cbCostAttribution, edtCostAttribution);
class TLumoFilterCombo : public QObject {
    Q_OBJECT

public:
    static TLumoFilterCombo* Bind(QComboBox* ACombo, QLineEdit* AEdit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TLumoFilterCombo(QComboBox* ACombo, QLineEdit* AEdit);

    QComboBox* FCombo;
    QLineEdit* FEdit;
};
