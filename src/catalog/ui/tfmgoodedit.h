#pragma once
// The goods card (fmGoodEdit): adds, copies and edits one good with its barcodes. The checks
// and the write are the GoodEditor's; this window fills the fields and shows the outcome.
#include "catalog/goodeditor.h"
#include "catalog/ui/catalogui.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

class TfmGoodEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { Add, Edit };

    TfmGoodEdit(QSqlDatabase db, Mode mode, QWidget *parent = nullptr, const CatalogUi &ui = {});

    // Add mode: the proposed id and the group.
    void setNew(qint64 id, int parentId, const QString &parentName);
    // Edit mode (or a copy in add mode, with the new id and without barcodes).
    void setGood(const GoodRecord &good, const QString &parentName, const QStringList &barcodes);
    // The catalog's name filter, for the warning that the list will not show the good.
    void setCatalogFilter(const QString &text) { m_filter = text; }

    // The fields as they stand.
    GoodForm form() const;
    // "ОК".
    void save();
    qint64 savedId() const { return m_savedId; }
    bool savedOutsideFilter() const { return m_outsideFilter; }

    // Controls, for the catalog's tests and for scripted use.
    QLineEdit *idField() const { return m_id; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *priceField() const { return m_price; }
    QLineEdit *packField() const { return m_pack; }
    QComboBox *unitList() const { return m_unit; }
    QComboBox *typeList() const { return m_type; }
    QComboBox *vatList() const { return m_vat; }
    QComboBox *markTypeList() const { return m_markType; }
    QCheckBox *fractionalBox() const { return m_fractional; }
    QTableWidget *barcodeGrid() const { return m_barcodes; }
    QLineEdit *countryField() const { return m_country; }
    QLineEdit *parentField() const { return m_parentField; }
    QLabel *barcodeLabel() const { return m_barcodeLabel; }
    int countryCode() const { return m_countryCode; }
    int parentId() const { return m_parentId; }
    void setCountry(const QString &code3, const QString &name);
    void setParentGroup(int id, const QString &name);
    void addBarcodeRow();
    void deleteBarcodeRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updatePackField();
    // Labels of the barcode area by the fractional flag; `shown`: as the card sets them on show.
    void updateBarcodeTexts(bool shown = false);
    static void choose(QComboBox *list, int code);

    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    Mode m_mode;
    QString m_filter;
    qint64 m_savedId = 0;
    bool m_outsideFilter = false;
    int m_parentId = 0;
    int m_countryCode = 0;
    QString m_countryCode3;

    QLabel *m_idLabel;
    QLineEdit *m_id;
    QLineEdit *m_name;
    QLineEdit *m_price;
    QComboBox *m_unit;
    QComboBox *m_type;
    QComboBox *m_vat;
    QComboBox *m_markType;
    QCheckBox *m_fractional;
    QLabel *m_packLabel;
    QLineEdit *m_pack;
    QLineEdit *m_parentField;
    QLineEdit *m_country;
    QLabel *m_barcodeLabel;
    QTableWidget *m_barcodes;
    QToolButton *m_addBarcode;
    QToolButton *m_deleteBarcode;
};
