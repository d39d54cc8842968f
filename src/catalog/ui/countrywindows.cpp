/*
 * Shows the country list in a read-only grid and, depending on the mode, either maintains it or
 * hands back a chosen country. The grid mirrors m_countries, which reopen() rereads from
 * CountryStore. current() maps the grid's row back into that list, so the two are always rebuilt
 * together. Adding and editing open TfmCountryEdit, and on acceptance the list is reread and moved
 * to the saved record. The editor shows codes padded to three digits and writes through
 * CountryStore, reporting outcomes through CatalogUiContext.
 */
#include "catalog/ui/countrywindows.h"

#include "catalog/catalogtexts.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

// --- TfmCountries ---

TfmCountries::TfmCountries(QSqlDatabase db, Mode mode, QWidget *parent, const CatalogUi &ui)
    : QDialog(parent), m_db(db), m_ui(this, ui), m_mode(mode)
{
    setObjectName(QStringLiteral("fmCountries"));
    setWindowTitle(CatalogTexts::CountriesCaption);
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("gridCountries"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Код страны"), QStringLiteral("Наименование")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Wheel events arrive at the viewport, not at the table itself, so the filter is installed
    // there.
    m_grid->viewport()->installEventFilter(this);

    // In the two choosing modes this button is "OK" and calls choose(); the edit and delete
    // buttons are hidden.
    auto *addOk = new QPushButton(mode == Upkeep ? QStringLiteral("ДОБАВИТЬ") : QStringLiteral("OK"), this);
    addOk->setObjectName(QStringLiteral("btnAdd"));
    auto *editButton = new QPushButton(QStringLiteral("ИЗМЕНИТЬ"), this);
    editButton->setObjectName(QStringLiteral("btnEdit"));
    auto *deleteButton = new QPushButton(QStringLiteral("УДАЛИТЬ"), this);
    deleteButton->setObjectName(QStringLiteral("btnDelete"));
    auto *close = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    editButton->setVisible(mode == Upkeep);
    deleteButton->setVisible(mode == Upkeep);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addOk);
    buttons->addWidget(editButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    connect(addOk, &QPushButton::clicked, this, [this] { m_mode == Upkeep ? add() : choose(); });
    connect(editButton, &QPushButton::clicked, this, &TfmCountries::edit);
    connect(deleteButton, &QPushButton::clicked, this, &TfmCountries::remove);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double click chooses only in the choosing modes; in Upkeep it does nothing.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_mode != Upkeep)
            choose();
    });
    // Fills the grid before the dialog is shown, which selects row 0 when there are countries.
    reopen();
    resize(480, 520);
}

void TfmCountries::reopen(int record)
{
    // The row is read before the grid is refilled so that the position can be kept.
    const int row = m_grid->currentRow();
    const auto list = CountryStore(m_db).list();
    // A failed read gives an empty list rather than leaving the old rows.
    m_countries = list.value_or(QList<Country>());
    m_grid->setRowCount(int(m_countries.size()));
    int target = -1;
    for (int i = 0; i < m_countries.size(); ++i) {
        const Country &c = m_countries.at(i);
        auto *code = new QTableWidgetItem(QString::number(c.code));
        code->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(i, 0, code);
        m_grid->setItem(i, 1, new QTableWidgetItem(c.name));
        if (record && c.record == record)
            target = i;
    }
    // Without a matching record, the old row is clamped into the new list. With 5 countries, an
    // old row of 7 gives 4 and an old row of -1 gives 0. An empty list gives -1, and then no cell
    // is selected.
    if (target < 0)
        target = qMin(qMax(row, 0), int(m_countries.size()) - 1);
    if (target >= 0)
        m_grid->setCurrentCell(target, 0);
}

const Country *TfmCountries::current() const
{
    const int row = m_grid->currentRow();
    // Returns null when no row is current.
    return row >= 0 && row < m_countries.size() ? &m_countries.at(row) : nullptr;
}

// A default Country has record 0, which the editor treats as a new country.
void TfmCountries::add() { openEditor(Country{}); }

void TfmCountries::edit()
{
    if (const Country *c = current())
        openEditor(*c);
}

void TfmCountries::openEditor(const Country &country)
{
    TfmCountryEdit editor(m_db, country, this, m_ui.forChildren());
    // After an add, editor.record() holds the new record, so the reread list lands on the new
    // country.
    if (m_ui.run(editor) == QDialog::Accepted)
        reopen(editor.record());
}

void TfmCountries::remove()
{
    const Country *c = current();
    if (!c)
        return;
    // The list is reread only when report() returns true for the removal's outcome.
    if (m_ui.report(CountryStore(m_db).remove(*c, m_ui.prompt())))
        reopen();
}

void TfmCountries::choose()
{
    const Country *c = current();
    if (!c)
        return;
    // In GoodCard mode the code goes through cardCode, which may refuse with a message; the dialog
    // then stays open. CheckLine takes the number as text, so 4 gives "4".
    if (m_mode == GoodCard) {
        Message refusal;
        const auto code = CountryStore::cardCode(QString::number(c->code), &refusal);
        if (!code) {
            m_ui.prompt().show(refusal);
            return;
        }
        m_chosenCode = *code;
    } else {
        m_chosenCode = QString::number(c->code);
    }
    m_chosenName = c->name;
    accept();
}

bool TfmCountries::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel step moves the current record by one.
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
        // A negative y delta (wheel turned toward the user) moves down one row; any other value
        // moves up one.
        const int step = static_cast<QWheelEvent *>(event)->angleDelta().y() < 0 ? 1 : -1;
        const int row = qBound(0, m_grid->currentRow() + step, m_grid->rowCount() - 1);
        // An empty grid gets no current cell, but the event is still consumed.
        if (m_grid->rowCount() > 0)
            m_grid->setCurrentCell(row, qMax(m_grid->currentColumn(), 0));
        // Returning true also stops the viewport from scrolling by itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- TfmCountryEdit ---

TfmCountryEdit::TfmCountryEdit(QSqlDatabase db, const Country &country, QWidget *parent, const CatalogUi &ui)
    : QDialog(parent), m_db(db), m_ui(this, ui), m_record(country.record)
{
    setObjectName(QStringLiteral("fmCountryEdit"));
    // A nonzero record means an existing country, which picks the edit caption.
    setWindowTitle(m_record ? CatalogTexts::CountryEditCaption : CatalogTexts::CountryNewCaption);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edName"));
    m_name->setMaxLength(100);
    m_name->setContextMenuPolicy(Qt::NoContextMenu);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edCode"));
    m_code->setMaxLength(10);
    m_code->setContextMenuPolicy(Qt::NoContextMenu);
    // A new country starts with both fields empty.
    if (m_record)
        setFields(country.name, QString::number(country.code));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование страны"), m_name);
    form->addRow(QStringLiteral("Код по ОКСМ"), m_code);
    QPushButton *ok = nullptr;
    QHBoxLayout *buttons = dialogButtons(this, QStringLiteral("OK"), QStringLiteral("ЗАКРЫТЬ"), &ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfmCountryEdit::save);
}

void TfmCountryEdit::setFields(const QString &name, const QString &code)
{
    m_name->setText(name);
    // Codes are shown with their three digits ("004").
    bool ok = false;
    const int number = code.toInt(&ok);
    // For example, "4" is shown as "004". A non-number, a negative number, or a number of 1000 or
    // more, such as "1234", is shown as typed.
    m_code->setText(ok && number >= 0 && number < 1000 ? QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) : code);
}

void TfmCountryEdit::save()
{
    CountryStore store(m_db);
    // The add() call writes the new record into `record`. An edit keeps the current one.
    int record = m_record;
    const CatalogOutcome done =
        m_record ? store.edit(m_record, m_code->text(), m_name->text()) : store.add(m_code->text(), m_name->text(), &record);
    // When report() returns false, the dialog stays open with the typed values.
    if (!m_ui.report(done))
        return;
    // Keeps the saved record so that the list can move to it through record().
    m_record = record;
    accept();
}
