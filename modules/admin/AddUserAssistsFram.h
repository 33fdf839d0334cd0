#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

class QAction;
class QActionGroup;
class QComboBox;
class QDateTimeEdit;
class TLumoButtonedEdit;

class TAddUserAssistsFrameContext : public TBaseFrameContext {
public:
    QList<TLumoUserAssistsInfo>& UserAssistsInfo() { return FUserAssistsInfo; }

private:
    QList<TLumoUserAssistsInfo> FUserAssistsInfo; // the result, one element
};

// The dialog that names one assistant: the function, the colleague (chosen in the user picker)
// and the days the assistance runs.
class TAddUserAssistsFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Runs the dialog titled "设置辅助功能"; true with the new assistant when it ends with OK.
    static bool Execute(QList<TLumoUserAssistsInfo>& AUserAssistsInfo);

    QComboBox* cbFunction() const { return FcbFunction; }
    TLumoButtonedEdit* btndtUser() const { return FbtndtUser; }
    QDateTimeEdit* edtStartTime() const { return FedtStartTime; }
    QDateTimeEdit* edtEndTime() const { return FedtEndTime; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }
    // What the edit's button does: the user picker with every member of staff.
    void ChooseUser();

protected:
    TAddUserAssistsFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;

private:
    void Confirm();

    TAddUserAssistsFrameContext* FContext = nullptr;
    QString FAssistDepartmentName;
    QActionGroup* FacMain;
    QAction* FacConfirm;
    QAction* FacCancel;
    QComboBox* FcbFunction;
    TLumoButtonedEdit* FbtndtUser;
    QDateTimeEdit* FedtStartTime;
    QDateTimeEdit* FedtEndTime;
};
