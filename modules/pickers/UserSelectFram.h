#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

class QAction;
class QActionGroup;
class QLineEdit;
class QWidget;
class TLumoDBGrid;
class TPageControlFrame;
namespace platform {
class TMemTableEh;
}

class TUserSelectFrameContext : public TBaseFrameContext {
public:
    TLumoUserRoleTypeSet RoleTypes() const { return FRoleTypes; }
    void SetRoleTypes(TLumoUserRoleTypeSet value) { FRoleTypes = value; }
    const QList<TLumoUserInfo>& SelectUsers() const { return FSelectUsers; }
    void SetSelectUsers(const QList<TLumoUserInfo>& value) { FSelectUsers = value; }

private:
    TLumoUserRoleTypeSet FRoleTypes;
    QList<TLumoUserInfo> FSelectUsers;
};

// Picks one member of staff from a paged list searched by name, department, domain account and
// phone number; the one way frames choose a person.
class TUserSelectFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Runs the picker in the modal overlay titled "选择用户". True with the chosen user when it
    // ends with OK on a row; otherwise False and an empty list.
    static bool Execute(TLumoUserRoleTypeSet ARoleTypes, QList<TLumoUserInfo>& AUserInfos);

    // The server condition for the typed filter. A domain account holding anything but ASCII
    // letters and "-" searches for "notFound"; every value enters its literal escaped.
    static QString BuildCondition(const QString& ADomainName, const QString& ADepartment, const QString& AUserName,
                                  const QString& APhone);

    QLineEdit* edtUser() const { return FedtUser; }
    QLineEdit* edtDepartment() const { return FedtDepartment; }
    QLineEdit* edtDomainName() const { return FedtDomainName; }
    QLineEdit* edtPhone() const { return FedtPhone; }
    TLumoDBGrid* dgUser() const { return FdgUser; }
    platform::TMemTableEh* mtUser() const { return FmtUser; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QAction* acOk() const { return FacOk; }
    QAction* acCancel() const { return FacCancel; }
    QAction* acClear() const { return FacClear; }
    QAction* acSearch() const { return FacSearch; }

protected:
    TUserSelectFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;

private:
    QString CurrentCondition() const;
    void QueryPage(int APageIndex);
    void ChooseCurrent();
    void acMainUpdate();

    TUserSelectFrameContext* FContext = nullptr;
    QString FOldSearchCondition;
    TPageControlFrame* FPageFrame = nullptr;

    QActionGroup* FacMain;
    QAction* FacOk;
    QAction* FacCancel;
    QAction* FacClear;
    QAction* FacSearch;
    QLineEdit* FedtUser;
    QLineEdit* FedtDepartment;
    QLineEdit* FedtDomainName;
    QLineEdit* FedtPhone;
    TLumoDBGrid* FdgUser;
    platform::TMemTableEh* FmtUser;
    QWidget* FpnlPageControl;
};
