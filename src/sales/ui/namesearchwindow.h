#pragma once
// The name search window TfmGoodNameFind over NameSearchModel. The sales screen opens it in
// mode 1 and takes goods one after another; the price-tag and stock-document windows reuse it in
// modes 2 and 3 through the taken() signal.
#include "sales/namesearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;


class TfmGoodNameFind : public QDialog {
    Q_OBJECT
public:
    enum Mode { Sale = 1, PriceTags = 2, StockDocument = 3 };

    // The catalog's order may be the caller's own, kept between searches (NameSearchCatalog).
    TfmGoodNameFind(int mode, QWidget *parent, QSqlDatabase db, NameSearchCatalog *catalog = nullptr);

    // Mode 1: the sales screen adds the good it is given (the window stays open).
    void setTaker(std::function<void(const FoundGood &)> taker) { m_taker = std::move(taker); }

    // The rows read so far, in list order.
    QList<FoundGood> rows() const { return m_model->rows(); }
    NameSearchModel *model() const { return m_model; }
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
    // The "OK" button ("btnOk"), for a caller that words it for its own purpose.
    QPushButton *okButton() const { return m_ok; }

signals:
    void taken(const FoundGood &good);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTree();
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
    NameSearchModel *m_model;
    QPushButton *m_ok;
    QTimer *m_filterTimer;
    std::function<void(const FoundGood &)> m_taker;
    bool m_building = false;
};
