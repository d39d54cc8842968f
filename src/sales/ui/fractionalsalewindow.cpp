/*
 * Asks how much of a package to sell or return, either as a count over the package total or as the
 * whole package through a check box. All decisions sit in m_rules, which is built from the
 * operation, the good, the pending fraction, the database and the check. The constructor builds
 * the widgets, calls m_rules.open() and only then fills the total from initialTotal(). OK hands
 * both texts and the check-box state to m_rules.confirm(), shows any message it returns and closes
 * the dialog as the outcome says.
 */
#include "sales/ui/fractionalsalewindow.h"

#include "db/codetables.h"
#include "ui/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// ---------------------------------------------------------------- the dialog

namespace {

// A count field: digits only, at most six, no context menu.
QLineEdit *countField(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    // The validator accepts digits only but also allows an empty field, so confirm can receive
    // empty text.
    edit->setMaxLength(FractionalSale::MaxDigits);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setAlignment(Qt::AlignRight);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    QFont bold = edit->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    edit->setFont(bold);
    return edit;
}

} // namespace

TfmQueryFractionalCount::TfmQueryFractionalCount(CodeTables::OperationType operation, const QString &markingCaption, TGoodInfo &good,
                                                 PendingFraction &pending, QSqlDatabase db, const CurrentCheck *check,
                                                 QWidget *parent)
    : QDialog(parent), m_rules(operation, good, pending, db, check)
{
    // Only SaleReturn switches the texts to return wording; every other operation uses the sale
    // texts.
    const bool isReturn = operation == CodeTables::SaleReturn;
    setWindowTitle(isReturn ? QStringLiteral("Возврат части упаковки") : QStringLiteral("Продажа части упаковки"));

    lblMarkingName = new QLabel(markingCaption, this);
    lblMarkingName->setStyleSheet(QStringLiteral("color: red;"));
    lblMarkingName->setAlignment(Qt::AlignCenter);
    lblGoodName = new QLabel(good.Name, this);
    lblGoodName->setToolTip(good.Name);
    lblGoodName->setAlignment(Qt::AlignCenter);

    Label2 = new QLabel(isReturn ? QStringLiteral("Вернуть") : QStringLiteral("Продать"), this);
    Label3 = new QLabel(QStringLiteral("Всего в упаковке"), this);
    memCountSold = countField(this);
    memTotalPack = countField(this);
    auto *slash = new QLabel(QStringLiteral("/"), this);
    QFont big = slash->font();
    big.setPointSize(big.pointSize() * 3);
    slash->setFont(big);

    auto *fields = new QGridLayout;
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(Label3, 0, 2);
    fields->addWidget(memCountSold, 1, 0);
    // The slash spans both grid rows, between the captions and the fields.
    fields->addWidget(slash, 0, 1, 2, 1, Qt::AlignCenter);
    fields->addWidget(memTotalPack, 1, 2);

    chWholly = new QCheckBox(isReturn ? QStringLiteral("возвращаю всю упаковку") : QStringLiteral("продаю всю упаковку"),
                             this);
    btnOk = new QPushButton(QStringLiteral("ОК"), this);
    btnCancel = new QPushButton(QStringLiteral("ОТМЕНА"), this);
    // As the default button, OK is pressed when the user hits Enter in a field.
    btnOk->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMarkingName);
    layout->addWidget(lblGoodName);
    layout->addLayout(fields);
    layout->addWidget(chWholly);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &TfmQueryFractionalCount::confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chWholly, &QCheckBox::toggled, this, &TfmQueryFractionalCount::whollyToggled);

    // open() runs before initialTotal() is read, so the total shown is the value after opening.
    m_rules.open();
    memTotalPack->setText(m_rules.initialTotal());
    memCountSold->setFocus();
}

void TfmQueryFractionalCount::whollyToggled(bool wholly)
{
    // Whole-package mode only disables the count widgets. Their texts stay and are still passed to
    // confirm.
    for (QWidget *w : {static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label3),
                       static_cast<QWidget *>(memCountSold), static_cast<QWidget *>(memTotalPack)})
        w->setEnabled(!wholly);
}

void TfmQueryFractionalCount::confirm()
{
    const FractionalOutcome outcome = m_rules.confirm(memCountSold->text(), memTotalPack->text(), chWholly->isChecked());
    // The message is shown before the dialog closes, and also when the outcome keeps it open.
    if (!outcome.message.isEmpty())
        Messages::error(outcome.message, this);
    // Any outcome other than Accept or Reject leaves the dialog open for correction.
    if (outcome.close == FractionalOutcome::Accept)
        accept();
    else if (outcome.close == FractionalOutcome::Reject)
        reject();
}
