#pragma once

#include "modules/admin/LumoDepartmentPickFram.h"

#include <QList>

class TUserCountrySelectContext : public TBaseFrameContext {
public:
    QList<TLumoUserInfo>& UserInfos() { return FUserInfos; }
    QList<TLumoCountryInfo>& ALLCountryInfo() { return FALLCountryInfo; }
    QList<TLumoUserCountryInfo>& UserCountryInfo() { return FUserCountryInfo; }

private:
    QList<TLumoUserInfo> FUserInfos; // the chosen user, at most one
    QList<TLumoCountryInfo> FALLCountryInfo;
    QList<TLumoUserCountryInfo> FUserCountryInfo;
};

// The region-grant picker: one user from the department tree or a search, and any number of
// ticked regions; each region gives the user one grant.
class TUserCountrySelectFram : public TLumoDepartmentPickFrame {
    Q_OBJECT

public:
    // Runs the picker titled "添加权限"; true with the grants when it ends with OK.
    static bool Execute(QList<TLumoUserCountryInfo>& AUserCountryInfos);

    TLumoDBGrid* dgCountry() const { return FdgCountry; }
    platform::TMemTableEh* mtCountry() const { return FmtCountry; }
    QAction* acConfim() const { return FacConfim; }
    QAction* acCancel() const { return FacCancel; }
    // The user chosen in the search, if any.
    const QList<TLumoUserInfo>& ChosenUsers() const { return FContext ? FContext->UserInfos() : FLocalUsers; }

protected:
    TUserCountrySelectFram(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void LeftPageQueried(int APageIndex) override;
    void SearchLeft() override;
    // Whether the search page on screen shows this user ticked.
    bool ChosenRowShown(int AUserId) const;
    void LeftRowClicked(int ARow, int AColumn) override;

private:
    QList<TLumoUserInfo>& Chosen();
    void Confirm();
    int CountryField(const char* AName) const;

    TUserCountrySelectContext* FContext = nullptr;
    QList<TLumoUserInfo> FLocalUsers;
    QList<TLumoUserCountryInfo> FLocalGrants;
    QAction* FacConfim;
    QAction* FacCancel;
    TLumoDBGrid* FdgCountry;
    platform::TMemTableEh* FmtCountry;
};
