#pragma once
// The window of one stock document (form fmDocGoodMove): its number, date and state, the
// supplier of a receipt, the group tree from which the list is filled, the lines with their two
// quantity columns, a barcode field for scanned goods, and the commands of the document (save,
// post, unpost, delete, fill, clear, print the count sheet of an inventory).
#include "backoffice/stockdocument.h"
#include "catalog/ui/catalogui.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QMessageBox>
#include <functional>

class GroupTreeModel;
class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QTreeView;
class QWidget;

// The lines of the document as the grid shows and edits them.
class WorkingLineModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColId, ColName, ColCountry, ColUnit, ColFirst, ColSecond, ColumnCount };

    WorkingLineModel(StockDocument &document, Prompt &prompt, QObject *parent = nullptr);
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A typed cell goes through the document's rules; a refusal is shown and the cell stays.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    StockDocument &m_document;
    Prompt &m_prompt;
};

class TfmDocGoodMove : public QDialog {
    Q_OBJECT
public:
    // documentId 0: a new document of the kind.
    TfmDocGoodMove(QSqlDatabase db, DocKind kind, int documentId, const QString &userName, QWidget *parent = nullptr,
                   const CatalogUi &ui = {});
    ~TfmDocGoodMove() override;

    // Whether the document could be read (the window shows nothing useful otherwise).
    bool isOpen() const { return m_open; }
    StockDocument &document() { return m_document; }
    WorkingLineModel *linesModel() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QLineEdit *barcodeField() const { return m_barcode; }
    QDateEdit *dateField() const { return m_date; }
    QLabel *stateLabel() const { return m_stateLabel; }
    QLineEdit *numberField() const { return m_number; }
    QLineEdit *supplierField() const { return m_supplier; }
    QCheckBox *subgroupsBox() const { return m_subgroups; }
    QTreeView *groupTree() const { return m_tree; }
    QAction *saveAction() const { return m_saveAction; }
    QAction *postAction() const { return m_postAction; }
    QAction *deleteAction() const { return m_deleteAction; }
    QAction *unpostAction() const { return m_unpostAction; }

    // The questions with three answers (the closing one); a message box unless given.
    using ThreeWayQuestion = std::function<QMessageBox::StandardButton(const QString &)>;
    void setCloseQuestion(ThreeWayQuestion question) { m_closeQuestion = std::move(question); }
    // Where "ПЕЧАТЬ СПИСКА" sends the sheet; the print menu unless given.
    void setSheetPrinter(std::function<void(const QString &html)> printer) { m_sheetPrinter = std::move(printer); }
    // The goods search of the add button; the name search window unless given.
    void setGoodsSearch(std::function<void()> search) { m_search = std::move(search); }

    // The commands, as the buttons and the menu run them.
    void save();
    void post();
    void unpost();
    void removeDocument();
    void fillList();
    void clearList();
    void addGood(qint64 goodId);
    void addByBarcode(const QString &code);
    void deleteCurrentLine();
    void chooseSupplier();
    void clearSupplier();
    void printList();
    void selectGroup(int groupId);

signals:
    // The document was saved, posted or unposted: the list moves to it.
    void documentChanged(int documentId);
    // The document was deleted: the list goes to the row before.
    void documentDeleted(int documentId);

public slots:
    // Closing (ЗАКРЫТЬ, Esc, the window's cross): asks about unsaved changes, then empties the
    // working table.
    void reject() override;

private:
    void buildControls();
    void showState();
    void finishEdit();
    void afterLinesChanged(int currentRow = -1);
    // Asks about unsaved changes; true when the window may close.
    bool mayClose();
    void searchByName();

    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    StockDocument m_document;
    bool m_open = false;
    bool m_closing = false;
    WorkingLineModel *m_model = nullptr;
    GroupTreeModel *m_groups = nullptr;
    QTreeView *m_tree = nullptr;
    QCheckBox *m_subgroups = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_number = nullptr;
    QDateEdit *m_date = nullptr;
    QLabel *m_stateLabel = nullptr;
    QWidget *m_supplierPanel = nullptr;
    QLineEdit *m_supplier = nullptr;
    QLineEdit *m_barcode = nullptr;
    QToolButton *m_addLine = nullptr;
    QToolButton *m_deleteLine = nullptr;
    QPushButton *m_fill = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_post = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_postAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_unpostAction = nullptr;
    QString m_caption;
    ThreeWayQuestion m_closeQuestion;
    std::function<void(const QString &)> m_sheetPrinter;
    std::function<void()> m_search;
};
