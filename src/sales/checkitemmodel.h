#pragma once
// The check as the sales screen's grid shows it: one model row per line row of the check
// (model row r is check row r + 1), the twelve grid columns with their captions, and the
// columns that the current layout mode hides.
#include <QAbstractTableModel>
#include <QList>

class CurrentCheck;

class CheckItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Qt::UserRole on any cell gives the check row number of the line.
    static constexpr int CheckRowRole = Qt::UserRole;

    explicit CheckItemModel(CurrentCheck *check, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Columns the view hides in the current layout mode.
    bool isColumnHidden(int column) const;
    QList<int> hiddenColumns() const;
    // Width of a column as a fraction of the grid's client width.
    double columnFraction(int column) const;
    int layoutMode() const;

    static int checkRow(const QModelIndex &index) { return index.isValid() ? index.row() + 1 : 0; }
    QModelIndex indexOfCheckRow(int row, int column = 0) const { return index(row - 1, column); }

signals:
    // The layout mode changed: the view re-reads hidden columns and widths.
    void columnLayoutChanged();

private:
    void refreshAll();

    CurrentCheck *m_check;
};
