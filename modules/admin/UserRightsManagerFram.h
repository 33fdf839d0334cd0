/*
 * Declares the frame that pages through region grants. The constructor builds widgets and the
 * table, DoCreate adds the data manager and pager, InitUI runs the first query with them, and
 * DoDestroy releases both.
 */
#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class QToolButton;
class TLumoDataQueryManager;
class TLumoDBGrid;
class TPageControlFrame;
namespace platform {
class TMemTableEh;
}

// The region grants (which user may work with the cards of which region), page by page under a
// region and user filter; adds grants chosen in the region-grant picker and deletes ticked ones.
class TUserRightsManagerFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Defined in the .cpp, where TLumoDataQueryManager is a complete type; the unique_ptr could
    // not destroy it from the forward declaration here.
    ~TUserRightsManagerFrame() override;
    static void Register();

    QComboBox* cbbCountry() const { return FcbbCountry; }
    QLineEdit* edtSearch() const { return FedtSearch; }
    TLumoDBGrid* dgUserRights() const { return FdgUserRights; }
    platform::TMemTableEh* mtUserRights() const { return FmtUserRights; }
    QToolButton* btnDelete() const { return FbtnDelete; }
    // Null before DoCreate and again after DoDestroy.
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QAction* acAdd() const { return FacAdd; }
    QAction* acDelete() const { return FacDelete; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acClear() const { return FacClear; }

protected:
    TUserRightsManagerFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    // May load page 1 instead of APageIndex when the filter has changed since the last query.
    void QueryPage(int APageIndex);
    void AddGrants();
    void DeleteGrants();
    void acIdleUpdate();

    std::unique_ptr<TLumoDataQueryManager> FDataManager;
    TPageControlFrame* FPageFrame = nullptr;
    int FRecordCount = 0;
    // Indexed by the combo's item data, so its order must match the filled combo.
    QList<TLumoCountryInfo> FCountyList;
    // The combined filter of the last query, compared with the current one to detect a change.
    QString FOldSearchCondition;
    QString FOldUserSearchCondition;
    QString FOldCountrySearchCondition;

    QActionGroup* FacMain;
    QAction* FacAdd;
    QAction* FacDelete;
    QAction* FacSearch;
    QAction* FacClear;
    QComboBox* FcbbCountry;
    QLineEdit* FedtSearch;
    TLumoDBGrid* FdgUserRights;
    platform::TMemTableEh* FmtUserRights;
    QToolButton* FbtnDelete;
    QWidget* FpnlPageControl;
};
