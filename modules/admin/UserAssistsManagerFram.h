#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <memory>

class QAction;
class QActionGroup;
class QToolButton;
class TLumoDataQueryManager;
class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

// The signed-in user's assistants: colleagues told when the user's forms are closed, or who
// approve in the user's stead, each for a range of days. Adds them through the assistant dialog
// and deletes ticked ones.
class TUserAssistsManagerFrame : public TBaseFrame {
    Q_OBJECT

public:
    ~TUserAssistsManagerFrame() override;
    static void Register();

    TLumoDBGrid* dgUserAssists() const { return FdgUserAssists; }
    platform::TMemTableEh* mtUserAssists() const { return FmtUserAssists; }
    QToolButton* btnDelete() const { return FbtnDelete; }
    QAction* acAdd() const { return FacAdd; }
    QAction* acDelete() const { return FacDelete; }

protected:
    TUserAssistsManagerFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;

private:
    void LoadAssists();
    void AddAssist();
    void DeleteAssists();
    void acIdleUpdate();
    int Field(const char* AName) const;

    std::unique_ptr<TLumoDataQueryManager> FDataManager;
    QActionGroup* FacMain;
    QAction* FacAdd;
    QAction* FacDelete;
    TLumoDBGrid* FdgUserAssists;
    platform::TMemTableEh* FmtUserAssists;
    QToolButton* FbtnDelete;
};
