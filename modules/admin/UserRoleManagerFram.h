#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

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

// The members of one role, page by page: adds members chosen in the role-member picker and
// removes ticked ones.
class TUserRoleManagerFrame : public TBaseFrame {
    Q_OBJECT

public:
    ~TUserRoleManagerFrame() override;

    QComboBox* cbbRole() const { return FcbbRole; }
    QLineEdit* edtSearch() const { return FedtSearch; }
    TLumoDBGrid* dgUserRole() const { return FdgUserRole; }
    platform::TMemTableEh* mtUserRole() const { return FmtUserRole; }
    QToolButton* btnDel() const { return FbtnDel; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QAction* acAdd() const { return FacAdd; }
    QAction* acDelete() const { return FacDelete; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acClear() const { return FacClear; }
    // Refresh (F5): unticks the title box and shows page 1 of the chosen role.
    QAction* acUpdate() const { return FacUpdate; }

protected:
    TUserRoleManagerFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    // The chosen role's id; -1 with no role chosen.
    int ChosenRoleId() const;
    void QueryMembers(int ARoleId, int APageIndex);
    void QueryChosenRole(int APageIndex);
    void acUpdateExecute();
    void AddMembers();
    void DeleteMembers();
    void acIdleUpdate();

    std::unique_ptr<TLumoDataQueryManager> FDataManager;
    TPageControlFrame* FPageFrame = nullptr;
    int FRecordCount = 0;

    QActionGroup* FacMain;
    QAction* FacAdd;
    QAction* FacDelete;
    QAction* FacSearch;
    QAction* FacClear;
    QAction* FacUpdate;
    QComboBox* FcbbRole;
    QLineEdit* FedtSearch;
    TLumoDBGrid* FdgUserRole;
    platform::TMemTableEh* FmtUserRole;
    QToolButton* FbtnDel;
    QWidget* FpnlPageControl;
};
