/*
 * Looks up the deleted records of a typed card number and lists them; a click on a product count
 * opens that record's products. The constructor builds the controls and connects the actions,
 * DoCreate supplies the query manager that Query needs, and DoDestroy releases it. Query stores
 * the server's answer in FDeletedCardsInfo, and FillRows copies it into the table, mostly as
 * finished display text. The table holds no products, so ShowProducts goes back from a row to the
 * stored record through the hidden guid column.
 */
#include "modules/query/DeletedCardQueryFram.h"

#include "core/transport/query/LumoDataQueryManager.h"
#include "core/transport/query/LumoQueryUtils.h"
#include "core/vocabulary/LumoConsts.h"
#include "core/vocabulary/LumoTypes.h"
#include "core/vocabulary/LumoUtils.h"
#include "modules/pickers/LumoDisplayModel.h"
#include "modules/query/LumoQueryFrameUtils.h"
#include "platform/memtable/MemTableEh.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoModuleWidgets.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LumoModuleWidgets;

namespace {

// Column positions of the table; the field list and the labels in the constructor follow the same
// order. deletedColCardType, for instance, is 4, as are the positions of card_type and its label.
enum {
    deletedColGuid,
    deletedColId,
    deletedColCardState,
    deletedColCardUse,
    deletedColCardType,
    deletedColCountryName,
    deletedColInitTime,
    deletedColSellDate,
    deletedColCardStatuses,
    deletedColDeleteTime,
    deletedColProductCount
};

} // namespace

TDeletedCardQueryFrame::TDeletedCardQueryFrame(QWidget* owner, TBaseFrameContext* context)
    : TBaseFrame(owner, context) {
    FacMain = NewActionList(this);
    FacQuery = NewAction(FacMain, "acQuery", QStringLiteral("查询"));
    FacClear = NewAction(FacMain, "acClear", QStringLiteral("清空"));

    auto* layout = new QVBoxLayout(this);
    auto* filter = new QHBoxLayout;
    FedtCardNum = NewEdit(this, "edtCardNum", QStringLiteral("锁号"));
    filter->addWidget(NewLabel(this, QStringLiteral("锁号：")));
    filter->addWidget(FedtCardNum);
    filter->addWidget(NewToolButton(this, "btnQuery", FacQuery));
    filter->addWidget(NewToolButton(this, "btnClear", FacClear));
    filter->addStretch(1);
    layout->addLayout(filter);

    FmtCards = new platform::TMemTableEh(this);
    FmtCards->setObjectName(QStringLiteral("mtCards"));
    // State, use, type and the init and sell times are string fields because FillRows writes text
    // ready for display; only the delete time and the product count keep types of their own.
    AddFields(*FmtCards, {{QStringLiteral("guid"), platform::ftString},
                          {QStringLiteral("id"), platform::ftString},
                          {QStringLiteral("card_state"), platform::ftString},
                          {QStringLiteral("card_use"), platform::ftString},
                          {QStringLiteral("card_type"), platform::ftString},
                          {QStringLiteral("country_name"), platform::ftString},
                          {QStringLiteral("init_time"), platform::ftString},
                          {QStringLiteral("sell_date"), platform::ftString},
                          {QStringLiteral("card_statuses"), platform::ftString},
                          {QStringLiteral("delete_operation_time"), platform::ftDateTime},
                          {QStringLiteral("product_count"), platform::ftInteger}});
    const QStringList labels = {QString(),
                                QStringLiteral("锁号"),
                                QStringLiteral("锁状态"),
                                QStringLiteral("锁用途"),
                                QStringLiteral("锁类型"),
                                QStringLiteral("归属地区"),
                                QStringLiteral("初始化时间"),
                                QStringLiteral("销售时间"),
                                QStringLiteral("可补"),
                                QStringLiteral("删除时间"),
                                QStringLiteral("产品数")};
    for (int i = 0; i < labels.size(); ++i)
        FmtCards->SetDisplayLabel(i, labels.at(i));
    FmtCards->SetReadOnly(true);
    auto* display = new TLumoDisplayModel(FmtCards, this);
    // The blue count is the cell whose click opens the products. With no rows an invalid QColor is
    // returned, which names no colour.
    display->SetColumnColor(deletedColProductCount,
                            [this](const QModelIndex&) { return FmtCards->IsEmpty() ? QColor() : QColor(Qt::blue); });
    FDBCards = new TLumoDBGrid(this);
    FDBCards->setObjectName(QStringLiteral("DBCards"));
    FDBCards->setModel(display);
    FDBCards->setColumnHidden(deletedColGuid, true);
    FDBCards->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(FDBCards, 1);

    LumoConnect(FacQuery, &QAction::triggered, this, &TDeletedCardQueryFrame::Query);
    // Clearing empties only the input; the rows of the last query stay.
    LumoConnect(FacClear, &QAction::triggered, FedtCardNum, &QLineEdit::clear);
    // The product column's button: a click on the product count of a row.
    LumoConnect(FDBCards, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == deletedColProductCount && FDBCards->IsMouseInDataCell())
            ShowProducts(index.row());
    });
}

// Defined here and not in the header, where TLumoDataQueryManager is only declared: destroying the
// unique_ptr needs the complete type.
TDeletedCardQueryFrame::~TDeletedCardQueryFrame() = default;

void TDeletedCardQueryFrame::DoCreate() { FDataManager = std::make_unique<TLumoDataQueryManager>(); }

void TDeletedCardQueryFrame::DoDestroy() { FDataManager.reset(); }

// Rows are cleared before the request, so a request that fails leaves an empty grid behind its
// message instead of the previous card's rows. Empty input returns earlier and leaves the old rows
// in place.
void TDeletedCardQueryFrame::Query() {
    if (FedtCardNum->text().isEmpty()) {
        LumoQueryFrameUtils::ShowMessage(QStringLiteral("请输入正确的锁号格式！"));
        return;
    }
    try {
        LumoQueryUtils::ClearMemTable(*FmtCards);
        TLumoDeviceNumRec rec;
        // The parser's verdict is not asked: what it made of the text is sent as it stands.
        ParseDeviceNum(FedtCardNum->text(), rec);
        // The answer arrives in a local list and replaces FDeletedCardsInfo only after the call
        // has returned; FillRows then reads the member.
        QList<TLumoDeletedCardsProductsContext> cards;
        FDataManager->QueryDeletedCard(int(rec.Counter), cards);
        FDeletedCardsInfo = cards;
        FillRows();
    } catch (const ELumoException& e) {
        LumoQueryFrameUtils::ShowMessage(e.Message());
    }
}

// Appends one row per stored record and expects the table to have been cleared, as Query does.
// EndUpdate must match BeginUpdate on both ways out; an exception is passed on afterwards, and
// rows added until then remain.
void TDeletedCardQueryFrame::FillRows() {
    FmtCards->BeginUpdate();
    try {
        for (const TLumoDeletedCardsProductsContext& card : FDeletedCardsInfo) {
            const int row = FmtCards->AppendRow();
            FmtCards->SetText(row, deletedColGuid, card.GUID);
            FmtCards->SetText(row, deletedColId, QString::number(card.CardId));
            FmtCards->SetText(row, deletedColCardState, DeviceStateTypeNames()[card.CardState]);
            FmtCards->SetText(row, deletedColCardUse, DeviceUseNames()[card.CardUse]);
            FmtCards->SetText(row, deletedColCardType, DeviceTypeNames()[card.CardType]);
            FmtCards->SetText(row, deletedColCountryName, card.CountryName);
            FmtCards->SetText(row, deletedColInitTime, card.InitTime);
            FmtCards->SetText(row, deletedColSellDate, card.SellTime);
            FmtCards->SetText(row, deletedColCardStatuses,
                              card.CardStatus ? QStringLiteral("可补锁") : QStringLiteral("不可补锁"));
            FmtCards->SetDateTime(row, deletedColDeleteTime, card.DeleteOperationTime);
            FmtCards->SetInteger(row, deletedColProductCount, card.ProductCount);
        }
    } catch (...) {
        FmtCards->EndUpdate();
        throw;
    }
    FmtCards->EndUpdate();
}

void TDeletedCardQueryFrame::ShowProducts(int ARow) {
    if (ARow < 0 || ARow >= FmtCards->RecordCount())
        return;
    // The record is found by guid, not by row or card number, since one card number may have
    // several deleted records. The first match is taken; if none matches, the view is opened with
    // an empty list.
    const QString guid = FmtCards->AsString(ARow, deletedColGuid);
    QList<TLumoProductInfo> products;
    for (const TLumoDeletedCardsProductsContext& card : FDeletedCardsInfo)
        if (card.GUID == guid) {
            products = card.Products;
            break;
        }
    LumoQueryFrameUtils::ShowProductDataView(products);
}
