#pragma once
// The discount dialog; DiscountEntry holds its rules.
#include "sales/discounts.h"
#include "ui/messages.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

// "Скидка": percent or sum, a keypad, Enter and "ОТМЕНА".
class TfmDiscount : public QDialog {
    Q_OBJECT
public:
    TfmDiscount(CurrentCheck &check, DiscountLevel level, std::function<QString()> maxDiscountText,
                QWidget *parent = nullptr);

    DiscountEntry &entry() { return m_entry; }
    // The keypad and keyboard both end here; Enter closes the dialog when the entry says so.
    void pressKey(QChar key);
    void pressBackspace();
    void pressClear();
    void pressEnter();
    void selectMode(DiscountMode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    MessageBoxPrompt m_prompt{this};
    DiscountEntry m_entry;
    QRadioButton *m_percentRadio = nullptr;
    QRadioButton *m_sumRadio = nullptr;
    QLineEdit *m_percentField = nullptr;
    QLineEdit *m_sumField = nullptr;
};
