#pragma once
// The company window "Организация": the one row of organisation data, written by
// CompanyStore; "ОК" saves and closes, a failed save is shown and the window stays.
#include "settings/company.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfmCompany : public QDialog {
    Q_OBJECT
public:
    explicit TfmCompany(QSqlDatabase db, QWidget *parent = nullptr);

    // Opens the window modally and frees it when it closes (menu "База данных" -> "Организация").
    static void open(QSqlDatabase db, QWidget *parent = nullptr);

    CompanyInfo info() const;

    QLineEdit *edCompanyName = nullptr;
    QLineEdit *edCompanyFullName = nullptr;
    QLineEdit *edCompanyINN = nullptr;
    QLineEdit *edCompanyOGRN = nullptr;
    QLineEdit *edCompanyPhone = nullptr;
    QLineEdit *edBossPost = nullptr;
    QLineEdit *edBossFIO = nullptr;
    QPlainTextEdit *memSalesPointInfo = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnClose = nullptr;

private slots:
    void save();

private:
    CompanyStore m_store;
};
