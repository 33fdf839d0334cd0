/*
 * Declares the card picker and the context through which it exchanges data with its caller.
 * Settings travel in through the context before the frame is shown, and the chosen cards travel
 * out through the same object. The frame keeps the conditions of its last search beside the
 * widgets, so that it can tell a page change from a changed filter.
 */
#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "platform/rtl/DateTime.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class TLumoDBGrid;
class TLumoDataQueryManager;
class TPageControlFrame;
namespace platform {
class TMemTableEh;
}

// Carries the caller's settings in and the selection out. The frame holds just a pointer to it, so
// it must live until the modal call has ended and the result has been read.
class TCardSelectByOwnerContext : public TBaseFrameContext {
public:
    bool UseRecoverTable() const { return FUseRecoverTable; }
    void SetUseRecoverTable(bool value) { FUseRecoverTable = value; }
    int UserId() const { return FUserId; }
    void SetUserId(int value) { FUserId = value; }
    const QString& CardCondition() const { return FCardCondition; }
    void SetCardCondition(const QString& value) { FCardCondition = value; }
    bool SelectOnlyOne() const { return FSelectOnlyOne; }
    void SetSelectOnlyOne(bool value) { FSelectOnlyOne = value; }
    TLumoDeviceUse CardUse() const { return FCardUse; }
    void SetCardUse(TLumoDeviceUse value) { FCardUse = value; }
    bool DisableCardUseFilter() const { return FDisableCardUseFilter; }
    void SetDisableCardUseFilter(bool value) { FDisableCardUseFilter = value; }
    // The writable overload lets the frame edit the selection in place; ticks are added and
    // removed here directly.
    QList<TLumoCardInfo>& SelectCardInfos() { return FSelectCardInfos; }
    const QList<TLumoCardInfo>& SelectCardInfos() const { return FSelectCardInfos; }

private:
    bool FUseRecoverTable = false;
    int FUserId = 0;
    // SQL text placed before the user's own filters with "and"; empty means no extra condition.
    QString FCardCondition;
    bool FSelectOnlyOne = false;
    // Read by the frame just when FDisableCardUseFilter is true.
    TLumoDeviceUse FCardUse = gduGeneric;
    bool FDisableCardUseFilter = false;
    // Holds at most one card in single selection; otherwise card ids are unique in it.
    QList<TLumoCardInfo> FSelectCardInfos;
};

// Picks cards that one user holds, from a paged list filtered by state, use, type, region,
// holder name, device numbers and three date ranges, under the caller's fixed condition. The
// selection is kept across pages and searches.
class TCardSelectByOwnerFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Runs the picker titled "选择加密锁"; True with the picked cards when it ends with OK.
    static bool Execute(bool AUseRecoverTable, int AUserId, const QString& ACardCondition,
                        QList<TLumoCardInfo>& ASelectCardInfos, bool ASelectOnlyOne, bool ADisableCardUseFilter,
                        TLumoDeviceUse ACardUse);

    // The parts of the server filter, as BuildSearchConditions makes them.
    struct TSearchConditions {
        // Card also contains the caller's condition and the date ranges; CardRange comes from the
        // typed numbers. An empty part means that its filter is unused.
        QString Card, Country, User, CardRange;
        QString Whole() const;
    };
    TSearchConditions BuildSearchConditions() const;

    // The range edits, in order: submit time, use time, estimated return time.
    enum TRangeEdit { reSubmit, reUse, reEstimate };
    // Sets one range as the date popup would, without starting a query.
    void SetDateRange(TRangeEdit AEdit, platform::TDateTime ABegin, platform::TDateTime AEnd);
    QLineEdit* RangeEdit(TRangeEdit AEdit) const;

    QLineEdit* edtDeviceNum() const { return FedtDeviceNum; }
    QLineEdit* edtUser() const { return FedtUser; }
    QComboBox* cbCardState() const { return FcbCardState; }
    QComboBox* cbCardUse() const { return FcbCardUse; }
    QComboBox* cbCardType() const { return FcbCardType; }
    QComboBox* cbCounty() const { return FcbCounty; }
    TLumoDBGrid* dgCards() const { return FdgCards; }
    platform::TMemTableEh* mtCards() const { return FmtCards; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acClear() const { return FacClear; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }

protected:
    TCardSelectByOwnerFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One date filter: its edit, the database column it restricts and the dates chosen. Begin and
    // End have meaning just while Tag is 1.
    struct TRange {
        QLineEdit* Edit = nullptr;
        const char* Column = "";
        QString Placeholder;
        int Tag = 0;
        platform::TDateTime Begin, End;
    };

    // The one place where cards are queried; searches and the pager both call it.
    void SearchPage(int APageIndex);
    void Search();
    void Clear();
    void RowCheckChanged(int ARow, bool AChecked);
    void SelectAllRows(bool AChecked);
    TLumoCardInfo RowToCardInfo(int ARow) const;
    // Called after each successful load, since the query does not know the selection.
    void MarkSelectedRows();
    void acMainUpdate();

    // Not owned, and null until DoCreate; methods test it before use.
    TCardSelectByOwnerContext* FContext = nullptr;
    // Owned; created in DoCreate and deleted in DoDestroy, or in DoCreate itself when that fails.
    TLumoDataQueryManager* FDataQueryManager = nullptr;
    TPageControlFrame* FPageFrame = nullptr;
    // The region combo stores positions in this list, so the two must stay in step.
    QList<TLumoCountryInfo> FCountyList;
    // The parts last adopted for a search, which are the ones sent to the server when the user
    // turns pages.
    TSearchConditions FOld;
    // The same parts joined into one text, compared without regard to case to detect changed
    // filters.
    QString FOldSearchCondition;
    // Indexed by TRangeEdit.
    TRange FRanges[3];
    // True while code writes rows; the change handler then leaves the selection alone. It must be
    // lowered on each way out, including exceptions.
    bool FMarkingRows = false;

    QActionGroup* FacMain;
    QAction* FacSearch;
    QAction* FacClear;
    QAction* FacConfirm;
    QAction* FacCancel;
    QLineEdit* FedtDeviceNum;
    QLineEdit* FedtUser;
    QComboBox* FcbCardState;
    QComboBox* FcbCardUse;
    QComboBox* FcbCardType;
    QComboBox* FcbCounty;
    TLumoDBGrid* FdgCards;
    platform::TMemTableEh* FmtCards;
    QWidget* FpnlPageControl;
};
