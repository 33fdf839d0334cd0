/*
 * Shows the cards a caller hands in as rows of a read-only grid in a modal overlay. Execute
 * carries the list in a context, DoCreate copies it into the frame, and InitUI turns each card
 * into a row of display text. The constructor must have set up the table's columns by then,
 * because the cells are written by column number.
 */
#include "modules/pickers/card/CardDataViewFram.h"

#include "core/vocabulary/LumoConsts.h"
#include "modules/pickers/card/LumoCardText.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoFormService.h"

#include <QAction>
#include <QActionGroup>
#include <QVBoxLayout>

#include <memory>

using namespace LumoModuleWidgets;

namespace {
// Column numbers for InitUI; their order must be that of the fields and labels set up in the
// constructor, or texts land under the wrong heading.
enum { viewColDeviceNum, viewColType, viewColUse, viewColCountry };
} // namespace

bool TCardDataViewFrame::Execute(const QList<TLumoCardInfo>& ACardInfos) {
    auto context = std::make_unique<TCardDataViewContext>();
    context->SetCardInfos(ACardInfos);
    // The context is owned here and outlives the modal run. Only mrOk gives True, so leaving
    // through acCancel gives False.
    return GetFormService()->ShowModalFrame<TCardDataViewFrame>(QStringLiteral("查看加密锁"), context.get()) == mrOk;
}

TCardDataViewFrame::TCardDataViewFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacConfirm = NewAction(FacMain, "acConfirm", QStringLiteral("确定"));
    FacCancel = NewAction(FacMain, "acCancel", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    FmtCards = new platform::TMemTableEh(this);
    FmtCards->setObjectName(QStringLiteral("mtCards"));
    AddFields(*FmtCards, {{QStringLiteral("card_devicenum"), platform::ftString},
                          {QStringLiteral("card_type"), platform::ftString},
                          {QStringLiteral("card_use"), platform::ftString},
                          {QStringLiteral("country_name"), platform::ftString}});
    const QStringList labels = {QStringLiteral("锁号"), QStringLiteral("类型"), QStringLiteral("用途"),
                                QStringLiteral("区域")};
    for (int i = 0; i < labels.size(); ++i)
        FmtCards->SetDisplayLabel(i, labels.at(i));
    FmtCards->SetReadOnly(true);
    FdgCards = new TLumoDBGrid(this);
    FdgCards->setObjectName(QStringLiteral("dgCards"));
    FdgCards->setModel(FmtCards);
    FdgCards->SetReadOnly(true);
    layout->addWidget(FdgCards, 1);
    AddConfirmButtons(this, layout, "btnConfirm", FacConfirm, FacCancel);

    LumoConnect(FacConfirm, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrOk); });
    LumoConnect(FacCancel, &QAction::triggered, this, [this] { GetFormService()->LeaveModalFrame(this, mrCancel); });
}

void TCardDataViewFrame::DoCreate() {
    // Without a context of this type the list stays empty and the grid shows no rows.
    if (auto* context = ContextAs<TCardDataViewContext>())
        FCardInfos = context->CardInfos();
}

void TCardDataViewFrame::InitUI() {
    FmtCards->BeginUpdate();
    for (const TLumoCardInfo& card : std::as_const(FCardInfos)) {
        const int row = FmtCards->AppendRow();
        FmtCards->SetText(row, viewColDeviceNum, LumoCardText::DeviceCounterText(card.DeviceNum));
        // Both name tables are indexed by the card's enum value, so a value added to either enum
        // needs its name at the same position.
        FmtCards->SetText(row, viewColType, DeviceTypeNames()[card.DeviceType]);
        FmtCards->SetText(row, viewColUse, DeviceUseNames()[card.DeviceUse]);
        FmtCards->SetText(row, viewColCountry, card.CountryName);
    }
    FmtCards->EndUpdate();
}
