#pragma once
// "Настройки печатных форм": the heading and the numbering of the goods check.
#include "fiscal/goodscheck.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;

class TfmGoodsCheckSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfmGoodsCheckSettings(QSqlDatabase db, QWidget *parent = nullptr);

    // "СОХРАНИТЬ": true when written; a failure is shown and the window stays open.
    bool save();
    // "ОК": saves and closes; the window stays open when the save failed.
    void saveAndClose();

    QLineEdit *field(int index) const { return m_fields[index]; }
    enum Field { Row1, Row2, Row3, Address, Prefix, StartNumber, FieldCount };
    QPushButton *saveButton() const { return m_save; }
    QPushButton *okButton() const { return m_ok; }

private:
    QSqlDatabase m_db;
    QLineEdit *m_fields[FieldCount] = {};
    QPushButton *m_save = nullptr;
    QPushButton *m_ok = nullptr;
};

namespace GoodsCheckSettingsWindows {
// Opens the window modally ("Сервис" → "Настройки ПФ").
void open(QSqlDatabase db, QWidget *parent);
}
