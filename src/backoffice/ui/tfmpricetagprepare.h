#pragma once
// "Печать ценников" (TfmPriceTagPrepare) and its format dialog "Выберите формат печати"
// (TfmPriceTagSizeSelect): the list of goods for tags, filled by conditions or good by good
// through the name search, and printed in the chosen format after a preview, or saved as PDF.
#include "backoffice/pricetags.h"
#include "catalog/ui/catalogui.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

// The list grid's rows: "№", "Код", "Наименование товара", "Цена", "Ед.изм.", "Страна пр-ва", "ШК".
class PriceTagListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PriceTagListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setRows(const QList<PriceTagRow> &rows);
    const QList<PriceTagRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<PriceTagRow> m_rows;
};

class TfmPriceTagSizeSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfmPriceTagSizeSelect(QWidget *parent = nullptr);

    // The choice after "ОК": 3..5 or 30..35, 2 when nothing is chosen.
    int formatCode() const;
    int copies() const;

    void chooseSheet(int sizeIndex);           // "лист А4" and one of its sizes
    void chooseLabels(int sizeIndex, const QString &copies);
    QCheckBox *sheetBox() const { return m_sheet; }
    QCheckBox *labelBox() const { return m_labels; }
    QLineEdit *copiesEdit() const { return m_copies; }

private:
    void setSheet(bool sheet);

    QCheckBox *m_sheet;
    QCheckBox *m_labels;
    QGroupBox *m_sheetSizes;
    QGroupBox *m_labelSizes;
    QList<QRadioButton *> m_sheetButtons;
    QList<QRadioButton *> m_labelButtons;
    QLineEdit *m_copies;
    QWidget *m_copiesRow;
    bool m_switching = false;
};

class TfmPriceTagPrepare : public QDialog {
    Q_OBJECT
public:
    using FileChooser = std::function<QString(const QString &caption, const QString &filter)>;
    // The name search of the catalog for "Добавить позицию в список": runs it and hands each
    // good taken to the callback. By default the sales screen's search in its price-tag mode.
    using GoodPicker = std::function<void(QWidget *parent, QSqlDatabase db, const std::function<void(qint64)> &take)>;

    explicit TfmPriceTagPrepare(QSqlDatabase db, QWidget *parent = nullptr, const CatalogUi &ui = {});
    ~TfmPriceTagPrepare() override;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setGoodPicker(GoodPicker picker) { m_pickGood = std::move(picker); }

    // The controls' actions.
    void fill();
    void addGood(qint64 goodId);
    void removeCurrent();
    void clearList();
    // "ПЕЧАТЬ": the format dialog, then the preview. "В PDF...": the same into a file.
    void print();
    void exportPdf();

    // The job for a format chosen in the dialog (organisation text, options, rows).
    PriceTagJob job(int format, int copies) const;
    // The format dialog's answer: the code and the copies (code 2 when cancelled).
    std::pair<int, int> chooseFormat();
    TfmPriceTagSizeSelect *formatDialog() const { return m_formatDialog; }

    PriceTagListModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QComboBox *groupList() const { return m_groupList; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *salesPointEdit() const { return m_salesPoint; }
    QCheckBox *salesPointBox() const { return m_salesPointBox; }
    QRadioButton *fullNameChoice() const { return m_useFullName; }
    QCheckBox *codeBox() const { return m_printCode; }
    QCheckBox *priceBox() const { return m_printPrice; }

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(int currentRow);
    std::optional<int> chosenGroup() const;
    QString organisation() const;

    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    PriceTagList m_list;
    QList<PriceTagList::Group> m_groups;
    QRadioButton *m_useName;
    QRadioButton *m_useFullName;
    QLineEdit *m_companyName;
    QLineEdit *m_companyFullName;
    QLineEdit *m_inn;
    QLineEdit *m_salesPoint;
    QCheckBox *m_salesPointBox;
    QComboBox *m_groupList;
    QLineEdit *m_name;
    QCheckBox *m_printCode;
    QCheckBox *m_printPrice;
    QTableView *m_grid;
    PriceTagListModel *m_model;
    TfmPriceTagSizeSelect *m_formatDialog = nullptr;
    FileChooser m_chooseFile;
    GoodPicker m_pickGood;
    bool m_closed = false;
};
