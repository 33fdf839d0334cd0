#pragma once

#include "platform/rtl/Exception.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class TLumoImageList;

// A sort column outside 1 ... 4.
class EClassMonitorError : public platform::Exception {
public:
    using platform::Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EClassMonitorError"); }
};

// One row of the class monitor.
struct TRefClassInfo {
    QString name;
    qint32 refcnt = 0;
    qint32 change = 0; // against the previous refresh; the whole count for a class new to it
    qint32 size = 0;   // instance size x count
};

// The rows, supplied to the view on demand. Columns: 0 row number, 1 class, 2 count, 3 change,
// 4 size.
class TClassMonModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(FRows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QList<TRefClassInfo>& Rows() const { return FRows; }
    void SetRows(QList<TRefClassInfo> ARows);
    // Sorts by column 1 (class name, without regard to case) or 2 ... 4 (numbers); raises
    // EClassMonitorError for any other column.
    void Sort(int AColumn, bool ADescending);
    // Every row as its number and cells joined by tabs, one row per line.
    QString Text() const;

private:
    QString Cell(int row, int column) const;
    QList<TRefClassInfo> FRows;
};

// The class monitor window (Ctrl+F2): every class with live objects, their count, the change
// since the previous refresh and the memory they take. One window, modeless, created on first use.
class TClassMonForm : public QWidget {
    Q_OBJECT
public:
    static void Execute();
    static TClassMonForm* Instance();
    static void FreeInstance();

    void Refresh();
    // A click on a list column's header.
    void ColumnClick(int AColumn);

    int SortedColumn() const { return FSortedColumn; }
    bool SortDescending() const { return FDescending; }
    TClassMonModel* Model() const { return FModel; }
    QLabel* lblSummary() const { return FSummary; }
    quint32 RefCount() const { return FRefCount; }
    quint32 RefSize() const { return FRefSize; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TClassMonForm();
    ~TClassMonForm() override;

    QTableView* FView = nullptr;
    TClassMonModel* FModel = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FRefresh = nullptr;
    QPushButton* FExit = nullptr;
    TLumoImageList* FilMemList = nullptr;
    QHash<QString, qint32> FHistory; // class name -> count of the previous refresh
    quint32 FRefCount = 0;
    quint32 FRefSize = 0;
    int FSortedColumn = 1;
    bool FDescending = false;
};
