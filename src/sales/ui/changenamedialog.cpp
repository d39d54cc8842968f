/*
 * Edits the name, payment-object sign and unit of a free-price line. The constructor fills the
 * widgets from the current values, result() reads them back into a new FreeLineNaming, and ask()
 * runs the dialog modally, returning that result only on accept. "ОК" accepts without any check.
 */
#include "sales/ui/changenamedialog.h"

#include "db/codetables.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// --- TfmChangeName ---

TfmChangeName::TfmChangeName(const FreeLineNaming &current, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmChangeName"));
    setWindowTitle(QStringLiteral("Наименование товара"));
    m_name = new QLineEdit(current.name, this);
    m_name->setObjectName(QStringLiteral("edName"));
    m_name->setContextMenuPolicy(Qt::NoContextMenu);
    // Puts the cursor after the existing name, so typing appends to it instead of inserting at the
    // start.
    m_name->setCursorPosition(m_name->text().size());
    auto *clear = new QToolButton(this);
    clear->setText(QStringLiteral("×"));
    connect(clear, &QToolButton::clicked, m_name, &QLineEdit::clear);

    m_paymentObject = new QComboBox(this);
    m_paymentObject->setObjectName(QStringLiteral("cmbPaymentObject"));
    const QStringList titles = LineEdits::paymentObjectTitles();
    for (int i = 0; i < titles.size(); ++i)
        m_paymentObject->addItem(titles[i], i + 1);
    // A sign that is not found among the letters gives -1, which leaves the combo with no
    // selection.
    m_paymentObject->setCurrentIndex(LineEdits::paymentObjectLetters().indexOf(current.paymentObject.trimmed()));

    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("cmbUnit"));
    for (int code : CodeTables::unitCodes())
        m_unit->addItem(CodeTables::unitName(code), code);
    // No unit, or a code that is not in the list (findData returns -1), leaves the unit
    // unselected.
    m_unit->setCurrentIndex(current.unitCode ? m_unit->findData(*current.unitCode) : -1);

    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    auto *cancel = new QPushButton(QStringLiteral("ОТМЕНА"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name);
    nameRow->addWidget(clear);
    auto *form = new QFormLayout;
    form->addRow(nameRow);
    form->addRow(QStringLiteral("признак предмета расчета"), m_paymentObject);
    form->addRow(QStringLiteral("мера количества"), m_unit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

FreeLineNaming TfmChangeName::result() const
{
    FreeLineNaming r;
    r.name = m_name->text().trimmed();
    const int index = m_paymentObject->currentIndex();
    const QStringList letters = LineEdits::paymentObjectLetters();
    // With no sign chosen, the first letter of the list is used.
    r.paymentObject = index >= 0 ? letters[index] : letters.first();
    // When no unit is selected, unitCode stays unset and is not stored as 0.
    if (m_unit->currentIndex() >= 0)
        r.unitCode = m_unit->currentData().toInt();
    return r;
}

std::optional<FreeLineNaming> TfmChangeName::ask(const FreeLineNaming &current, QWidget *parent)
{
    TfmChangeName dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}
