#pragma once

// A minimal Qt grid of a page of cards, the page benchmark's second anchor: a table model of the
// texts the reply holds, decoded as plain JSON, under a plain QTableView with Qt's own delegate.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QSize>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

namespace bench {

class TBareCardModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The rows of a card reply as sent (Base64 of a JSON whose DataSetStream is Base64 of the
    // rows' JSON); false when it holds none.
    bool Load(const QByteArray& AReply);

    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

private:
    QStringList FTitles;
    std::vector<QStringList> FRows;
};

struct TBareCardGrid {
    TBareCardModel Model;
    std::unique_ptr<QTableView> View = std::make_unique<QTableView>();

    explicit TBareCardGrid(QSize ASize);
};

} // namespace bench
