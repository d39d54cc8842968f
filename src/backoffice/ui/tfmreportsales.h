#pragma once
// "Отчет: продажи" (fmReportSales): the group tree, "включая подгруппы", the period, the grid
// drawn by section and, beside it, a chart of the money taken per day. The report goes to the
// printer (after a preview), to a PDF file or to a CSV file.
#include "backoffice/salesreport.h"
#include "catalog/ui/catalogui.h"

#include <QDialog>
#include <QSqlDatabase>

class GroupTreeModel;
class QChart;
class QChartView;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTreeView;
class SalesReportModel;

class TfmReportSales : public QDialog {
    Q_OBJECT
public:
    // `chooseFile` asks where to save (a title and a file filter; empty when cancelled); by
    // default a file dialog.
    using FileChooser = std::function<QString(const QString &caption, const QString &filter)>;

    explicit TfmReportSales(QSqlDatabase db, QWidget *parent = nullptr, const CatalogUi &ui = {});
    ~TfmReportSales() override;

    void setPeriod(const QDate &from, const QDate &to);
    void setWithSubgroups(bool on);
    void selectGroup(int groupId);
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    SalesReportRequest request() const;
    // "сформировать": false when refused or failed (the message was shown).
    bool build();
    // Saves what the grid shows; false when nothing was saved.
    bool saveCsv(const QString &path);
    bool savePdf(const QString &path);

    SalesReportModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QChart *chart() const { return m_chart; }
    // The days the chart shows.
    const QList<DailyTakings> &chartDays() const { return m_days; }
    // The days under the chart's bars ("dd.MM"): every day of a period of up to two months.
    const QStringList &chartLabels() const { return m_chartLabels; }
    QLabel *busyLabel() const { return m_busy; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillChart(const QList<DailyTakings> &days);
    void exportCsv();
    void exportPdf();
    void printReport();

    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    GroupTreeModel *m_groups;
    QTreeView *m_tree;
    QCheckBox *m_subgroups;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QPushButton *m_build;
    QLabel *m_busy;
    QTableView *m_grid;
    SalesReportModel *m_model;
    QChart *m_chart;
    QChartView *m_chartView;
    QPushButton *m_print;
    QPushButton *m_pdf;
    QPushButton *m_csv;
    SalesReportRequest m_shown; // the request of the rows in the grid
    QList<DailyTakings> m_days;
    QStringList m_chartLabels;
    FileChooser m_chooseFile;
};
