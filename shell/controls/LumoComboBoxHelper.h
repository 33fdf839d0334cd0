#pragma once

#include <QObject>

class QComboBox;
class QMenu;

// Gives a combo box fixed-height, vertically centred items, its text hint (placeholder text) while
// nothing is chosen, a context menu "取消选择内容" that clears the choice, and a drop-down list wide
// enough for its longest item. Owned by the combo box:
//
//   TComboBoxHelper::Bind(cbCardType, 0);   // item height 15
class TComboBoxHelper : public QObject {
    Q_OBJECT

public:
    // itemHeight above 0: that height; 0: 15; below 0: the style's own.
    static TComboBoxHelper* Bind(QComboBox* comboBox, int itemHeight = 0);

    QComboBox* ComboBox() const { return FComboBox; }
    // The context menu, created on first use.
    QMenu* PopupMenu();
    void ClearSelection();
    // The drop-down width the list gets: widest item + 12 when wider than the combo box, else 0.
    int DropDownWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TComboBoxHelper(QComboBox* comboBox, int itemHeight);
    void UpdateDropDownWidth();

    QComboBox* FComboBox;
    QMenu* FPopupMenu = nullptr;
};
