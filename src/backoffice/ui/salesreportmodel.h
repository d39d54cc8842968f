#pragma once
// The rows of the sales report as the grid shows them: each cell's text, alignment, colour and
// font come from the row's section (see SalesReportSection), so the grid, the printed report
// and the PDF draw a row the same way.
#include "backoffice/salesreport.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

class SalesReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 8;
    static constexpr int SectionRole = Qt::UserRole + 1;

    explicit SalesReportModel(QObject *parent = nullptr);

    void setReport(SalesReportVariant variant, const QList<SalesReportRow> &rows);
    void clear();
    SalesReportVariant variant() const { return m_variant; }
    const QList<SalesReportRow> &rows() const { return m_rows; }

    // How a cell is drawn (also used by printing).
    struct CellStyle {
        QColor colour = Qt::black;
        bool bold = false;
        bool italic = false;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    static CellStyle styleOf(SalesReportVariant variant, const SalesReportRow &row, int column);
    static QString title(int column); // one-line title (line breaks as "\n")

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    SalesReportVariant m_variant = SalesReportVariant::WholeCatalog;
    QList<SalesReportRow> m_rows;
};
