#pragma once

#include "core/model/LumoDataEntityInfo.h"
#include "shell/frames/BaseFram.h"

#include <QList>

class QAction;
class QActionGroup;
class TLumoDBGrid;
namespace platform {
class TMemTableEh;
}

class TCardDataViewContext : public TBaseFrameContext {
public:
    const QList<TLumoCardInfo>& CardInfos() const { return FCardInfos; }
    void SetCardInfos(const QList<TLumoCardInfo>& value) { FCardInfos = value; }

private:
    QList<TLumoCardInfo> FCardInfos;
};

// Shows a fixed list of cards read-only: device number, type, use and region.
class TCardDataViewFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Shows the cards in the overlay titled "查看加密锁"; True when it ends with OK.
    static bool Execute(const QList<TLumoCardInfo>& ACardInfos);

    TLumoDBGrid* dgCards() const { return FdgCards; }
    platform::TMemTableEh* mtCards() const { return FmtCards; }
    QAction* acConfirm() const { return FacConfirm; }
    QAction* acCancel() const { return FacCancel; }

protected:
    TCardDataViewFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void InitUI() override;

private:
    QList<TLumoCardInfo> FCardInfos;

    QActionGroup* FacMain;
    QAction* FacConfirm;
    QAction* FacCancel;
    TLumoDBGrid* FdgCards;
    platform::TMemTableEh* FmtCards;
};
