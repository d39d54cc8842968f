#pragma once
// The name search over the catalog (TfmGoodNameFind) and its query. The sales screen opens it in
// mode 1 and takes goods one after another; the price-tag and stock-document windows reuse it in
// modes 2 and 3 through the taken() signal.
#include "sales/goodslookup.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

struct NameFilter {
    QString text;          // as typed; trimmed and upper-cased by the query
    bool startsWith = false;
    bool wholeCatalog = true;
    int groupId = 0;
};

namespace NameSearch {
// Goods matching the filter, by name and then by price. The text reaches the statement as a
// bound value; "%" and "_" in it match themselves.
QList<FoundGood> find(const NameFilter &filter, QSqlDatabase db = QSqlDatabase(), QString *error = nullptr);

struct Group {
    int id;
    QString name;
    int parent;
};
QList<Group> groups(QSqlDatabase db = QSqlDatabase());
} // namespace NameSearch

class TfmGoodNameFind : public QDialog {
    Q_OBJECT
public:
    enum Mode { Sale = 1, PriceTags = 2, StockDocument = 3 };

    explicit TfmGoodNameFind(int mode, QWidget *parent = nullptr, QSqlDatabase db = QSqlDatabase());

    // Mode 1: the sales screen adds the good it is given (the window stays open).
    void setTaker(std::function<void(const FoundGood &)> taker) { m_taker = std::move(taker); }

    QList<FoundGood> rows() const { return m_rows; }
    int currentIndex() const;
    void setCurrentIndex(int row);
    NameFilter filter() const;
    void setFilterText(const QString &text);
    void setStartsWith(bool on);
    void selectGroup(int groupId);
    // Runs the search now (the text field otherwise waits 1.5 s after the last change).
    void search();
    // "OK": takes the current good.
    void take();

signals:
    void taken(const FoundGood &good);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTree();
    void fillGrid();
    void layOutColumns();

    int m_mode;
    QSqlDatabase m_db;
    QTreeWidget *m_tree;
    QLineEdit *m_filter;
    QRadioButton *m_contains;
    QRadioButton *m_starts;
    QCheckBox *m_whole;
    QCheckBox *m_country;
    QTableView *m_grid;
    QStandardItemModel *m_model;
    QPushButton *m_ok;
    QTimer *m_filterTimer;
    QList<FoundGood> m_rows;
    std::function<void(const FoundGood &)> m_taker;
    bool m_building = false;
};
