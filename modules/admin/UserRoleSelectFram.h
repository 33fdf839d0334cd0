#pragma once

#include "modules/admin/LumoDepartmentPickFram.h"

#include <QList>

class TUserRoleSelectContext : public TBaseFrameContext {
public:
    const QString& UserRole() const { return FUserRole; }
    void SetUserRole(const QString& value) { FUserRole = value; }
    QList<TLumoUserInfo>& UserInfos() { return FUserInfos; }
    QList<TLumoUserInfo>& UserExistInfo() { return FUserExistInfo; }

private:
    QString FUserRole;
    QList<TLumoUserInfo> FUserInfos;
    QList<TLumoUserInfo> FUserExistInfo;
};

// Collects members of staff for a role, from the department tree or a search, into the list on
// the right.
class TUserRoleSelectFrame : public TLumoDepartmentPickFrame {
    Q_OBJECT

public:
    // Runs the picker titled with the role's name; true with the users when it ends with OK and
    // at least one was collected.
    static bool Execute(const QString& AUserRole, QList<TLumoUserInfo>& AUserInfos);

    TLumoDBGrid* dgRight() const { return FdgRight; }
    platform::TMemTableEh* mtRight() const { return FmtRight; }
    QAction* acAdd() const { return FacAdd; }
    QAction* acRemove() const { return FacRemove; }
    QAction* acConfim() const { return FacConfim; }
    QAction* acCancel() const { return FacCancel; }

protected:
    TUserRoleSelectFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void InitUI() override;

private:
    void AddPicked();
    void RemoveTicked();
    void Confirm();
    void RebuildRight();
    QList<TLumoUserInfo>& ExistInfo() const;
    bool Exists(int AUserId) const;
    int RightField(const char* AName) const;

    TUserRoleSelectContext* FContext = nullptr;
    mutable QList<TLumoUserInfo> FLocalExist; // without a context
    QAction* FacAdd;
    QAction* FacRemove;
    QAction* FacConfim;
    QAction* FacCancel;
    TLumoDBGrid* FdgRight;
    platform::TMemTableEh* FmtRight;
};
