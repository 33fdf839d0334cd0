/*
 * Declares a modal picker for stock cards and the context object that carries its input and
 * result. Outside code enters through the static Execute calls, because the constructor is
 * protected. The context holds the condition, use, type and two card lists, while the frame keeps
 * a typed pointer to it beside working lists of its own. Two memory tables stand behind the two
 * grids, and the private handlers for searching, paging, adding and removing work between those
 * tables and the lists.
 */
#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

// Forward declarations are enough here because the header only holds pointers and references to
// these types. A source file that calls into them must include their own headers.
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QWidget;
class TLumoDBGrid;
class TLumoDataQueryManager;
class TPageControlFrame;
namespace platform {
// Declared inside its namespace, since a global declaration of the same name would introduce a
// different type.
class TMemTableEh;
}

class TCardSelectContext : public TBaseFrameContext {
public:
    const QString& CardCondition() const { return FCardCondition; }
    void SetCardCondition(const QString& value) { FCardCondition = value; }
    TLumoDeviceUse CardUse() const { return FCardUse; }
    void SetCardUse(TLumoDeviceUse value) { FCardUse = value; }
    TLumoDeviceType CardType() const { return FCardType; }
    void SetCardType(TLumoDeviceType value) { FCardType = value; }
    // The reference points into the context, so it must not outlive it. Take a copy of the list to
    // keep it longer.
    const QList<TLumoCardInfo>& ExitsCardInfos() const { return FExitsCardInfos; }
    void SetExitsCardInfos(const QList<TLumoCardInfo>& value) { FExitsCardInfos = value; }
    const QList<TLumoCardInfo>& SelectCardInfos() const { return FSelectCardInfos; }
    void SetSelectCardInfos(const QList<TLumoCardInfo>& value) { FSelectCardInfos = value; }

private:
    QString FCardCondition;
    // A context whose setters are not called asks for generic use and the local card type.
    TLumoDeviceUse FCardUse = gduGeneric;
    TLumoDeviceType FCardType = gdtLocal;
    // Kept apart from the selection below, so storing a result leaves the starting cards as they
    // were given.
    QList<TLumoCardInfo> FExitsCardInfos;
    QList<TLumoCardInfo> FSelectCardInfos;
};

// Chooses stock cards for one card line: a paged, filterable list of available cards on the left
// (checks kept across pages and searches), the chosen cards on the right, with counts of both.
// Nothing is sent to the server but the searches.
class TCardSelectFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Runs the picker titled "选择加密锁" for cards of one use and type under the caller's
    // condition, starting from the cards the line already holds; True with the chosen cards when
    // it ends with OK, otherwise ACardInfos is left as it is.
    static bool Execute(const QString& ACardConditon, TLumoDeviceUse ACardUse, TLumoDeviceType ACardType,
                        const QList<TLumoCardInfo>& AExitsCardInfos, QList<TLumoCardInfo>& ACardInfos);
    // The same picker without a list of starting cards. The compiler tells the two overloads apart
    // by four arguments against five.
    static bool Execute(const QString& ACardConditon, TLumoDeviceUse ACardUse, TLumoDeviceType ACardType,
                        QList<TLumoCardInfo>& ACardInfos);

    // The parts of the server filter, as the current controls give them.
    struct TSearchConditions {
        QString Card, Country, CardRange;
        QString Whole() const;
    };
    TSearchConditions BuildSearchConditions() const;

    // Both lists come back as references to the frame's live members. A caller that keeps one sees
    // later changes, so it should copy the list when it needs a snapshot.
    const QList<TLumoCardInfo>& LeftSelectCardInfos() const { return FLeftSelectCardInfos; }
    const QList<TLumoCardInfo>& RightCardInfos() const { return FRightCardInfos; }
    int RecordCount() const { return FRecordCount; }

    QLineEdit* edtDeviceNum() const { return FedtDeviceNum; }
    QComboBox* cbCardUse() const { return FcbCardUse; }
    QComboBox* cbCardType() const { return FcbCardType; }
    QComboBox* cbCounty() const { return FcbCounty; }
    TLumoDBGrid* dgCards() const { return FdgCards; }
    platform::TMemTableEh* mtCards() const { return FmtCards; }
    TLumoDBGrid* dgSelectCards() const { return FdgSelectCards; }
    platform::TMemTableEh* mtCardSelect() const { return FmtCardSelect; }
    QLabel* lblAvailableHint() const { return FlblAvailableHint; }
    QLabel* lblCardSelectHint() const { return FlblCardSelectHint; }
    QWidget* pnlClient() const { return FpnlClient; }
    QWidget* pnlLeft() const { return FpnlLeft; }
    QWidget* pnlMidl() const { return FpnlMidl; }
    QWidget* pnlRight() const { return FpnlRight; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QAction* acSerch() const { return FacSerch; }
    QAction* acClear() const { return FacClear; }
    QAction* acAdd() const { return FacAdd; }
    QAction* acRemove() const { return FacRemove; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }

protected:
    TCardSelectFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;
    // Qt calls this only for objects the frame was installed on as a filter. Returning true stops
    // the event from reaching its target.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SearchPage(int APageIndex);
    void Search();
    void Clear();
    void Add();
    void Remove();
    void Confirm();
    void LeftRowCheckChanged(int ARow, bool AChecked);
    void LeftCellClicked(const QModelIndex& AIndex);
    void RightCellClicked(const QModelIndex& AIndex);
    // The table is a parameter, so one routine can serve either grid.
    void SetAllRows(platform::TMemTableEh* ATable, bool AChecked);
    void MarkLeftRows();
    void FillRightGrid();
    // Returned by value, so the caller can change or store the list without touching the grid's
    // table.
    QList<TLumoCardInfo> RightGridCards() const;
    void UpdateHints();
    void acMainUpdate();
    void PlacePanels();

    TCardSelectContext* FContext = nullptr;
    TLumoDataQueryManager* FDataQuery = nullptr;
    TPageControlFrame* FPageFrame = nullptr;
    QList<TLumoCountryInfo> FCountyList;
    int FRecordCount = 0;
    QString FOldSearchCondition;
    QString FOldCardCondition;
    QString FOldCountryCondition;
    QString FOldCardRangeCondition;
    // Held outside the left table because that table has only the current page, while checked
    // cards may come from other pages.
    QList<TLumoCardInfo> FLeftSelectCardInfos;
    QList<TLumoCardInfo> FRightCardInfos;
    bool FMarkingRows = false;

    // The pointers from here on have no initialiser, so the constructor must set each one before
    // anything reads it, the public accessors included.
    QActionGroup* FacMain;
    QAction* FacSerch;
    QAction* FacClear;
    QAction* FacAdd;
    QAction* FacRemove;
    QAction* FacConfirm;
    QAction* FacCancel;
    QLineEdit* FedtDeviceNum;
    QComboBox* FcbCardUse;
    QComboBox* FcbCardType;
    QComboBox* FcbCounty;
    QWidget* FpnlClient;
    QWidget* FpnlLeft;
    QWidget* FpnlMidl;
    QWidget* FpnlRight;
    QWidget* FpnlCardsBottom;
    QLabel* FlblAvailableHint;
    QLabel* FlblCardSelectHint;
    TLumoDBGrid* FdgCards;
    platform::TMemTableEh* FmtCards;
    TLumoDBGrid* FdgSelectCards;
    platform::TMemTableEh* FmtCardSelect;
};
