#pragma once
// The partner windows: the list with its filters (fmSuppliers), the editor (fmSupplierEdit) and
// the chooser that the receipt and the buyer dialog open (fmPartners).
#include "backoffice/partners.h"
#include "catalog/ui/catalogui.h"

#include <QAbstractTableModel>
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

// Partners as a two-column grid: the shown name and the INN; inactive partners in grey with a
// blank before each cell's text.
class PartnerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PartnerListModel(const QString &nameTitle, QObject *parent = nullptr);
    void setRows(const QList<Partner> &rows, bool fullNames);
    void setNameTitle(const QString &title);
    const QList<Partner> &rows() const { return m_rows; }
    int rowOf(int partnerId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString m_nameTitle;
    QList<Partner> m_rows;
    bool m_fullNames = true;
};

// The name and INN filters with their clear buttons and the 1500 ms timer, shared by the list
// and the chooser.
class PartnerFilterFields : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 1500;
    PartnerFilterFields(QWidget *owner, const QString &nameHint);
    QLineEdit *name() const { return m_name; }
    QLineEdit *inn() const { return m_inn; }
    QTimer *timer() const { return m_timer; }
    QLayout *layout() const { return m_layout; }
    // Empties both fields without running the list.
    void clear();

signals:
    void changed();

private:
    QLineEdit *m_name;
    QLineEdit *m_inn;
    QTimer *m_timer;
    QLayout *m_layout;
};

class TfmSupplierEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { Add, Edit, View };
    // `partner` fills the fields in edit and view mode; nothing leaves them empty with
    // "действующий" unticked.
    TfmSupplierEdit(QSqlDatabase db, Mode mode, const std::optional<Partner> &partner, QWidget *parent = nullptr,
                    const CatalogUi &ui = {});

    Mode mode() const { return m_mode; }
    // The partner as saved (with its id after an add).
    const Partner &saved() const { return m_saved; }
    QLineEdit *fullNameField() const { return m_full; }
    QLineEdit *shortNameField() const { return m_short; }
    QLineEdit *innField() const { return m_inn; }
    QLineEdit *contactsField() const { return m_contacts; }
    QLineEdit *personField() const { return m_person; }
    QCheckBox *supplierBox() const { return m_supplier; }
    QCheckBox *buyerBox() const { return m_buyer; }
    QCheckBox *activeBox() const { return m_active; }
    // "ОК".
    void save();

private:
    Partner typed() const;

    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    Mode m_mode;
    int m_id = 0;
    Partner m_saved;
    QLineEdit *m_full, *m_short, *m_inn, *m_contacts, *m_person;
    QCheckBox *m_supplier, *m_buyer, *m_active;
};

class TfmSuppliers : public QDialog {
    Q_OBJECT
public:
    TfmSuppliers(QSqlDatabase db, QWidget *parent = nullptr, const CatalogUi &ui = {});

    QCheckBox *suppliersBox() const { return m_suppliers; }
    QCheckBox *buyersBox() const { return m_buyers; }
    QCheckBox *fullNamesBox() const { return m_fullNames; }
    QCheckBox *activeOnlyBox() const { return m_activeOnly; }
    PartnerFilterFields *filters() const { return m_filters; }
    QTableView *grid() const { return m_grid; }
    PartnerListModel *model() const { return m_model; }
    std::optional<Partner> current() const;
    void setCurrentPartner(int id);

    // Rebuilds the list and moves to the partner (or keeps the row when it is gone).
    void refresh(int partnerId = -1);
    void addPartner();
    void editPartner();
    void viewPartner(int row);
    void deletePartner();

protected:
    void showEvent(QShowEvent *event) override;

private:
    PartnerFilter filter() const;
    void afterSave(const Partner &partner);

    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    QCheckBox *m_suppliers, *m_buyers, *m_fullNames, *m_activeOnly;
    PartnerFilterFields *m_filters;
    PartnerListModel *m_model;
    QTableView *m_grid;
    bool m_shown = false;
};

class TfmPartners : public QDialog {
    Q_OBJECT
public:
    TfmPartners(QSqlDatabase db, PartnerChooser opener, QWidget *parent = nullptr, const CatalogUi &ui = {});

    QCheckBox *fullNamesBox() const { return m_fullNames; }
    PartnerFilterFields *filters() const { return m_filters; }
    QTableView *grid() const { return m_grid; }
    PartnerListModel *model() const { return m_model; }
    void refresh(int partnerId = -1);
    void setCurrentPartner(int id);
    // "ОК" or a double click on a row: the current partner is chosen and the window closes.
    void choose();
    std::optional<Partner> chosen() const { return m_chosen; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    PartnerChooser m_opener;
    QCheckBox *m_fullNames;
    PartnerFilterFields *m_filters;
    PartnerListModel *m_model;
    QTableView *m_grid;
    std::optional<Partner> m_chosen;
    bool m_shown = false;
};
