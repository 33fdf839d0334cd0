#pragma once

#include "core/transport/query/LumoDeletedCardsProductsContext.h"
#include "shell/frames/BaseFram.h"

#include <QList>

#include <memory>

class QAction;
class QActionGroup;
class QLineEdit;
class TLumoDBGrid;
class TLumoDataQueryManager;
namespace platform {
class TMemTableEh;
}

// The menu frame "已删锁查询": the deleted records the server keeps of one typed card number (a
// card may have been deleted more than once), each with the products it carried.
class TDeletedCardQueryFrame : public TBaseFrame {
    Q_OBJECT

public:
    ~TDeletedCardQueryFrame() override;

    QLineEdit* edtCardNum() const { return FedtCardNum; }
    TLumoDBGrid* DBCards() const { return FDBCards; }
    platform::TMemTableEh* mtCards() const { return FmtCards; }
    QAction* acQuery() const { return FacQuery; }
    QAction* acClear() const { return FacClear; }
    const QList<TLumoDeletedCardsProductsContext>& DeletedCardsInfo() const { return FDeletedCardsInfo; }
    // The product button of a row: the products of the record with that row's guid.
    void ShowProducts(int ARow);

protected:
    TDeletedCardQueryFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;

private:
    void Query();
    void FillRows();

    std::unique_ptr<TLumoDataQueryManager> FDataManager;
    QList<TLumoDeletedCardsProductsContext> FDeletedCardsInfo;

    QActionGroup* FacMain;
    QAction* FacQuery;
    QAction* FacClear;
    QLineEdit* FedtCardNum;
    TLumoDBGrid* FDBCards;
    platform::TMemTableEh* FmtCards;
};
