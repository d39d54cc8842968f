#pragma once
// The country list "Страны по ОКСМ" (fmCountries) in its three modes and the country editor
// (fmCountryEdit).
#include "catalog/referencestores.h"
#include "catalog/ui/catalogui.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;
class QTableWidget;

class TfmCountries : public QDialog {
    Q_OBJECT
public:
    enum Mode { Upkeep = 1, GoodCard = 2, CheckLine = 3 };

    TfmCountries(QSqlDatabase db, Mode mode, QWidget *parent = nullptr, const CatalogUi &ui = {});

    QTableWidget *grid() const { return m_grid; }
    // Rereads the list and moves to a record (or, with 0, keeps the row position).
    void reopen(int record = 0);
    // The choice made in modes 2 and 3: the card's three-digit code (mode 2) or the code as
    // stored (mode 3), and the name.
    QString chosenCode() const { return m_chosenCode; }
    QString chosenName() const { return m_chosenName; }

    void add();
    void edit();
    void remove();
    void choose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Country *current() const;
    void openEditor(const Country &country);

    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    Mode m_mode;
    QList<Country> m_countries;
    QTableWidget *m_grid;
    QString m_chosenCode;
    QString m_chosenName;
};

class TfmCountryEdit : public QDialog {
    Q_OBJECT
public:
    // record 0: a new country.
    TfmCountryEdit(QSqlDatabase db, const Country &country, QWidget *parent = nullptr, const CatalogUi &ui = {});

    void setFields(const QString &name, const QString &code);
    int record() const { return m_record; }
    // "OK".
    void save();

private:
    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    int m_record;
    QLineEdit *m_name;
    QLineEdit *m_code;
};
