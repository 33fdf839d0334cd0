#pragma once

#include <QColor>
#include <QHash>
#include <QIdentityProxyModel>

#include <functional>

// A view of an in-memory table whose columns can show a text of their own (a display name for
// an ordinal, the counter of a device number) or a text colour, while the table keeps the values.
class TLumoDisplayModel : public QIdentityProxyModel {
public:
    using TTextOf = std::function<QString(const QModelIndex& source)>;
    using TColorOf = std::function<QColor(const QModelIndex& source)>; // invalid: the default colour

    explicit TLumoDisplayModel(QAbstractItemModel* source, QObject* parent = nullptr);

    void SetColumnText(int column, TTextOf textOf) { FTexts.insert(column, std::move(textOf)); }
    void SetColumnColor(int column, TColorOf colorOf) { FColors.insert(column, std::move(colorOf)); }
    void SetRowColor(TColorOf colorOf) { FRowColor = std::move(colorOf); }
    // Only these columns take typed text (check boxes stay checkable); all columns when never set.
    void SetEditableColumns(const QList<int>& columns) {
        FEditableColumns = columns;
        FEditableSet = true;
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QHash<int, TTextOf> FTexts;
    QHash<int, TColorOf> FColors;
    TColorOf FRowColor;
    QList<int> FEditableColumns;
    bool FEditableSet = false;
};
