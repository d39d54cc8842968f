#pragma once
// The list of stock documents of one kind within a period (form fmDocGoodMoveList), from which
// a document is created or opened.
#include "backoffice/stockdocument.h"
#include "catalog/ui/catalogui.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>

class QDateEdit;
class QRadioButton;
class QTableView;
class TfmDocGoodMove;

// The rows as the grid shows them: "сохранен" in blue, "проведен" in bold green, numbers
// zero-padded to 6 digits.
class DocumentListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(const QList<DocumentListRow> &rows);
    const QList<DocumentListRow> &rows() const { return m_rows; }
    int rowOf(int documentId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<DocumentListRow> m_rows;
};

class TfmDocGoodMoveList : public QDialog {
    Q_OBJECT
public:
    TfmDocGoodMoveList(QSqlDatabase db, DocKind kind, const QString &userName, QWidget *parent = nullptr,
                       const CatalogUi &ui = {}, const QDate &today = QDate::currentDate());

    DocKind kind() const { return m_kind; }
    void setKind(DocKind kind);
    QDateEdit *fromField() const { return m_from; }
    QDateEdit *toField() const { return m_to; }
    QTableView *grid() const { return m_grid; }
    DocumentListModel *model() const { return m_model; }
    QRadioButton *kindButton(DocKind kind) const { return m_kinds[int(kind)]; }
    int currentDocumentId() const;

    // Rebuilds the list, moving to the document (or to the row at `row`).
    void refresh(int documentId = -1, int row = -1);
    // "НОВЫЙ" and "ОТКРЫТЬ".
    void newDocument();
    void openCurrent();
    // What the document window is before it runs (tests give it its answers).
    void setWindowSetup(std::function<void(TfmDocGoodMove &)> setup) { m_setup = std::move(setup); }

private:
    void openDocument(int documentId);

    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    DocKind m_kind;
    QString m_user;
    QRadioButton *m_kinds[DocKinds::Count];
    QDateEdit *m_from;
    QDateEdit *m_to;
    QTableView *m_grid;
    DocumentListModel *m_model;
    std::function<void(TfmDocGoodMove &)> m_setup;
};
