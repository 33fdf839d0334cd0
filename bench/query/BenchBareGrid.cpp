/*
 * Turns a transport-text reply into rows of plain strings and shows them in a view without the
 * real grid's own code. Load unpacks the reply and fills the titles and rows, which the model's
 * other methods then hand to the view by position. The titles come from the real card table, so
 * the headers match.
 */
#include "bench/query/BenchBareGrid.h"

#include "modules/query/CardQueryGrid.h"
#include "platform/memtable/MemTableEh.h"
#include "tools/loopback/TransportText.h"

#include <QApplication>
#include <QHash>

namespace bench {

namespace {

// The grid's own titles for the reply's fields, so both grids fit and paint the same headers.
QString TitleOf(const QString& AField) {
    // Built once, on the first call, from a card table that is dropped as soon as its labels are
    // copied. A field the table does not know keeps its own name as title.
    static const QHash<QString, QString> titles = [] {
        const std::unique_ptr<platform::TMemTableEh> cards(CardQueryGrid::NewCardTable(nullptr, "bareCards"));
        QHash<QString, QString> byField;
        for (int field = 0; field < cards->FieldCount(); ++field)
            byField.insert(cards->FieldName(field), cards->DisplayLabel(field));
        return byField;
    }();
    return titles.value(AField, AField);
}

} // namespace

bool TBareCardModel::Load(const QByteArray& AReply) {
    const auto reply = DecodeTransportText(AReply);
    if (!reply.is_object() || !reply.contains("DataSetStream") || !reply["DataSetStream"].is_string())
        return false;
    // The rows are a second transport text inside the reply's string field, so decoding happens
    // twice.
    const auto rows = DecodeTransportText(QByteArray::fromStdString(reply["DataSetStream"].get<std::string>()));
    if (!rows.is_array() || rows.empty() || !rows.front().is_object())
        return false;
    // Reached only after every check has passed, so a refused reply leaves the earlier rows and
    // titles in place.
    beginResetModel();
    FTitles.clear();
    // Titles follow the first row's fields, and cells are stored by position, so later rows must
    // have the same fields in the same order.
    for (const auto& field : rows.front().items())
        FTitles.append(TitleOf(QString::fromStdString(field.key())));
    FRows.clear();
    for (const auto& row : rows) {
        QStringList texts;
        for (const auto& field : row.items())
            texts.append(JsonValueText(field.value()));
        FRows.push_back(std::move(texts));
    }
    endResetModel();
    return true;
}

int TBareCardModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : int(FRows.size()); }

int TBareCardModel::columnCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FTitles.size(); }

QVariant TBareCardModel::data(const QModelIndex& AIndex, int ARole) const {
    if (ARole != Qt::DisplayRole || !AIndex.isValid())
        return {};
    // A row shorter than the titles gives an empty string for the columns it lacks.
    return FRows[AIndex.row()].value(AIndex.column());
}

QVariant TBareCardModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (ARole == Qt::DisplayRole && AOrientation == Qt::Horizontal)
        return FTitles.value(ASection);
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

TBareCardGrid::TBareCardGrid(QSize ASize) {
    View->setModel(&Model);
    View->resize(ASize);
    View->show();
    // Handles the events waiting after show before the constructor returns.
    QApplication::processEvents();
}

} // namespace bench
