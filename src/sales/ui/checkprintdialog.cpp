/*
 * Shows the amounts of a paid check and prints it through CheckPrinter. The constructor fills the
 * labels from job.payment. printCheck hands the job to the printer, then updateButtons derives
 * what the cashier may still do from the printer's state. In automatic mode showEvent schedules
 * one print; done() asks for confirmation before closing on an unresolved result, and calls the
 * sale reset once after a printed check. The goods check comes from the recorded document when one
 * exists, otherwise from the job's rows.
 */
#include "sales/ui/checkprintdialog.h"

#include "db/codetables.h"
#include "db/statement.h"
#include "ui/messages.h"
#include "sales/payment.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *valueLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// m_printer is built with a reference to m_prompt. This works because m_prompt is declared before
// m_printer and so is constructed first.
TfmCheckInfo::TfmCheckInfo(const CheckPrintJob &job, bool printAtOnce, const QString &recipientCaption,
                           const Session &session, QWidget *parent)
    : QDialog(parent), m_job(job), m_session(session), m_printer(m_prompt, session), m_printAtOnce(printAtOnce)
{
    setObjectName(QStringLiteral("fmCheckInfo"));
    setWindowTitle(QStringLiteral("Информация по чеку"));
    const CheckPayment &p = job.payment;
    auto *layout = new QVBoxLayout(this);
    auto *sums = new QFormLayout;
    sums->addRow(QStringLiteral("Сумма чека"), valueLabel("lblSumma", p.total.toText(), this));
    layout->addLayout(sums);
    auto *group = new QGroupBox(QStringLiteral("  Оплата  "), this);
    auto *paid = new QFormLayout(group);
    paid->addRow(QStringLiteral("наличными:"), valueLabel("lblCash", PaymentTexts::shownAmount(p.cash), group));
    paid->addRow(QStringLiteral("безналичными:"), valueLabel("lblElectronic", PaymentTexts::shownAmount(p.electronic), group));
    m_prepayment = valueLabel("lblPrepayment", PaymentTexts::shownAmount(p.prepayment), group);
    paid->addRow(QStringLiteral("предоплатой:"), m_prepayment);
    layout->addWidget(group);
    auto *change = new QFormLayout;
    change->addRow(QStringLiteral("Внесено покупателем:"), valueLabel("lblHandedOver", PaymentTexts::shownHandedOver(p), this));
    m_change = valueLabel("lblChange", PaymentTexts::shownChange(p), this);
    change->addRow(QStringLiteral("Сдача:"), m_change);
    layout->addLayout(change);
    layout->addWidget(new QLabel(recipientCaption, this));

    auto *buttons = new QHBoxLayout;
    m_print = new QPushButton(QStringLiteral("ПЕЧАТАТЬ ЧЕК"), this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    m_print->setToolTip(QStringLiteral("Печатать кассовый чек"));
    m_cancel = new QPushButton(QStringLiteral("ОТМЕНА"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *goodsCheck = new QPushButton(QStringLiteral("ТОВАРНЫЙ ЧЕК"), this);
    goodsCheck->setObjectName(QStringLiteral("btnGoodsCheck"));
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    buttons->addWidget(goodsCheck);
    layout->addLayout(buttons);
    connect(m_print, &QPushButton::clicked, this, &TfmCheckInfo::printCheck);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(goodsCheck, &QPushButton::clicked, this, &TfmCheckInfo::printGoodsCheck);
    // In automatic mode manual printing is disabled from the start, and the cancel button reads
    // "ЗАКРЫТЬ" because printing will begin by itself.
    if (m_printAtOnce) {
        m_print->setEnabled(false);
        m_cancel->setText(QStringLiteral("ЗАКРЫТЬ"));
    }
}

void TfmCheckInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_started limits the automatic print to the first show; showing the dialog again does not
    // print a second time.
    if (m_printAtOnce && !m_started) {
        m_started = true;
        // The print runs from the event loop 100 ms later, after showEvent has returned and the
        // window has appeared.
        QTimer::singleShot(100, this, &TfmCheckInfo::printCheck);
    }
}

void TfmCheckInfo::printCheck()
{
    m_printer.print(m_job);
    updateButtons();
    // After a successful print the dialog is raised and activated again.
    if (m_printer.state() == CheckPrinter::Printed) {
        raise();
        activateWindow();
    }
}

// After a print attempt only closing is left, unless the register's answer is still awaited or
// the cashier prints by hand and may try again.
void TfmCheckInfo::updateButtons()
{
    const CheckPrinter::State state = m_printer.state();
    // Traced by state: Unresolved enables printing; NotPrinted enables it only in manual mode;
    // Printed, or NotPrinted in automatic mode, disables it. The cancel caption stays "ОТМЕНА"
    // only for NotPrinted in manual mode.
    m_print->setEnabled(state == CheckPrinter::Unresolved || (state == CheckPrinter::NotPrinted && !m_printAtOnce));
    if (state != CheckPrinter::NotPrinted || m_printAtOnce)
        m_cancel->setText(QStringLiteral("ЗАКРЫТЬ"));
}

// The goods check of this sale: once the check is recorded, of the record (which then carries the
// goods check's number); before that, of the positions about to be printed.
void TfmCheckInfo::printGoodsCheck()
{
    // A goods check is issued only for the sale operation; any other type shows an error and stops
    // here.
    if (m_job.operationType != CodeTables::Sale) {
        Messages::error(GoodsCheckTexts::onlySale(), this);
        return;
    }
    QSqlDatabase db = m_session.db();
    std::optional<RecordedCheck> sale;
    // Once the record exists, its document is found by the check UID and read back. If the read
    // yields nothing, the code falls through to the unsaved copy below.
    if (m_printer.recordWritten()) {
        Statement st(QStringLiteral("SELECT DOC_ID FROM DOCUMENTS WHERE DOC_CHECK_UID = ?"), db);
        st.bind(m_printer.record().checkId);
        sale = RecordedChecks::Reader(db).read(st.scalar().toInt());
    }
    if (!sale) {
        // The unsaved copy is built from the job: today's date, the trimmed cashier name, and one
        // line per position.
        RecordedCheck unsaved;
        unsaved.operationType = m_job.operationType;
        unsaved.date = QDate::currentDate();
        unsaved.cashier = m_job.cashierName.trimmed();
        for (const CheckPosition &row : std::as_const(m_job.rows)) {
            RecordedLine line;
            line.goodId = row.goodId;
            line.name = row.name;
            line.priceText = row.price.toText();
            line.quantityText = row.quantityText();
            line.unit = row.unit;
            line.gtin = row.gtin;
            unsaved.lines.append(line);
        }
        sale = unsaved;
    }
    // m_goodsCheckOutput is whatever setGoodsCheckOutput last stored, and a default-constructed
    // value if it was never called.
    GoodsCheckPrint::issueAndShow(db, *sale, this, m_goodsCheckOutput);
}

void TfmCheckInfo::done(int result)
{
    // Every way of closing goes through done. On an unresolved print, a "no" answer returns before
    // QDialog::done, so the window stays open.
    if (m_printer.state() == CheckPrinter::Unresolved && !Messages::ask(CheckPrintTexts::unresolvedClose(), this))
        return;
    if (m_printer.state() == CheckPrinter::Printed && m_resetSale) {
        // The function is moved out and explicitly set to null before the call, because a
        // moved-from std::function is not guaranteed to be empty. This keeps the reset to one run
        // even if done is reached again.
        auto reset = std::move(m_resetSale);
        m_resetSale = nullptr;
        reset();
    }
    QDialog::done(result);
}
