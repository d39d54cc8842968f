#include "settings/ui/optionswindow.h"

#include "app/messages.h"
#include "devices/scaletexts.h"
#include "devices/ui/showmessage.h"
#include "ui_optionswindow.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace {

void fill(QComboBox *box, const QList<Choice> &choices)
{
    box->clear();
    for (const Choice &c : choices)
        box->addItem(c.text, c.code);
}

void select(QComboBox *box, const std::optional<int> &value) { box->setCurrentIndex(value ? box->findData(*value) : -1); }

std::optional<int> chosen(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toInt();
}

void fill(QListWidget *view, const QList<ListEntry> &entries)
{
    for (const ListEntry &e : entries) {
        auto *item = new QListWidgetItem(QStringLiteral("%1  (%2)").arg(e.name).arg(e.code), view);
        item->setData(Qt::UserRole, e.code);
        item->setData(Qt::UserRole + 1, e.name);
    }
    view->setCurrentRow(0);
}

} // namespace

TfmOptions::TfmOptions(QSqlDatabase db, const QString &keyFolder, ScaleConnection &scale, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfmOptions>()), m_store(db, keyFolder), m_scale(scale)
{
    m_ui->setupUi(this);
    fill(m_ui->cmbOperDefault, OptionsChoices::operations());
    fill(m_ui->cmbTaxSystem, OptionsChoices::taxSystems());
    fill(m_ui->cmbPayTypeDefault, OptionsChoices::payTypes());
    fill(m_ui->cmbTimeZone, OptionsChoices::timeZones());
    m_scaleFields = {m_ui->cmbScaleProtocol, m_ui->cmbScalePort, m_ui->cmbScaleBaudRate, m_ui->edScaleTimeout};
    m_scaleFields.setUp(true);
    fill(m_ui->lbAllUnits, OptionsChoices::allUnits());
    fill(m_ui->lbAllMarkTypes, OptionsChoices::allMarkTypes());
    connectList(m_ui->lbAllUnits, m_ui->lbUsedUnits, m_ui->btnUnitAdd, m_ui->btnUnitRemove, m_units);
    connectList(m_ui->lbAllMarkTypes, m_ui->lbUsedMarkTypes, m_ui->btnMarkTypeAdd, m_ui->btnMarkTypeRemove,
                m_markTypes);

    connect(m_ui->btnOk, &QPushButton::clicked, this, &TfmOptions::ok);
    connect(m_ui->btnApply, &QPushButton::clicked, this, &TfmOptions::apply);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnScaleTest, &QPushButton::clicked, this, &TfmOptions::testScale);

    const OptionsStore::Loaded loaded = m_store.load(&m_scale);
    showValues(loaded.values);
    if (!loaded.warning.isEmpty())
        Messages::warning(loaded.warning, this);
}

TfmOptions::~TfmOptions() = default;

std::optional<AppliedSettings> TfmOptions::open(QSqlDatabase db, const QString &keyFolder, ScaleConnection &scale,
                                                QWidget *parent)
{
    auto *window = new TfmOptions(db, keyFolder, scale, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    std::optional<AppliedSettings> applied;
    connect(window, &TfmOptions::settingsSaved, window, [&applied](const AppliedSettings &a) { applied = a; });
    window->exec();
    return applied;
}

void TfmOptions::showValues(const OptionsValues &v)
{
    select(m_ui->cmbOperDefault, v.operDefault);
    select(m_ui->cmbTaxSystem, v.taxSystem);
    m_ui->chUSNWithNDS->setChecked(v.usnWithNds);
    select(m_ui->cmbPayTypeDefault, v.payTypeDefault);
    m_ui->edMaxDiscount->setText(v.maxDiscount);
    m_ui->edEmail->setText(v.email);
    select(m_ui->cmbTimeZone, v.timeZone);
    m_ui->edURLTspiot->setText(v.urlTspiot);
    m_ui->chAllowMode->setChecked(v.permissiveMode);
    m_scaleFields.show(v.scale);
    m_ui->edScalePassword->setText(v.scalePassword);
    m_units = UsedList(v.usedUnits);
    m_units.select(0);
    showList(m_ui->lbUsedUnits, m_units);
    m_markTypes = UsedList(v.usedMarkTypes);
    m_markTypes.select(0);
    showList(m_ui->lbUsedMarkTypes, m_markTypes);
}

OptionsValues TfmOptions::values() const
{
    OptionsValues v;
    v.operDefault = chosen(m_ui->cmbOperDefault);
    v.taxSystem = chosen(m_ui->cmbTaxSystem);
    v.usnWithNds = m_ui->chUSNWithNDS->isChecked();
    v.payTypeDefault = chosen(m_ui->cmbPayTypeDefault);
    v.maxDiscount = m_ui->edMaxDiscount->text();
    v.email = m_ui->edEmail->text();
    v.timeZone = chosen(m_ui->cmbTimeZone);
    v.urlTspiot = m_ui->edURLTspiot->text();
    v.permissiveMode = m_ui->chAllowMode->isChecked();
    v.scale = m_scaleFields.value();
    v.scalePassword = m_ui->edScalePassword->text().trimmed();
    v.usedUnits = m_units.entries();
    v.usedMarkTypes = m_markTypes.entries();
    return v;
}

void TfmOptions::showList(QListWidget *view, const UsedList &list)
{
    const QSignalBlocker quiet(view); // rebuilding the view must not move the list's selection
    view->clear();
    for (const ListEntry &e : list.entries())
        view->addItem(e.name);
    view->setCurrentRow(list.selected());
}

void TfmOptions::connectList(QListWidget *all, QListWidget *used, QPushButton *add, QPushButton *remove,
                             UsedList &list)
{
    connect(add, &QPushButton::clicked, this, [this, all, used, &list] {
        const QListWidgetItem *item = all->currentItem();
        if (!item)
            return;
        list.add({item->data(Qt::UserRole + 1).toString(), item->data(Qt::UserRole).toInt()});
        showList(used, list);
    });
    connect(remove, &QPushButton::clicked, this, [this, used, &list] {
        if (used->currentRow() < 0)
            return;
        list.remove(used->currentRow());
        showList(used, list);
    });
    connect(used, &QListWidget::currentRowChanged, this, [&list](int row) { list.select(row); });
}

bool TfmOptions::save()
{
    const OptionsStore::Saved saved = m_store.save(values());
    if (!saved.ok()) {
        showMessage(saved.message, this);
        return false;
    }
    emit settingsSaved(saved.applied);
    return true;
}

void TfmOptions::apply() { save(); }

void TfmOptions::ok()
{
    if (save())
        accept();
}

void TfmOptions::testScale()
{
    m_ui->edScaleResult->clear();
    const ScalePortSettings settings = m_scaleFields.value();
    const ScaleFieldProblem problem = checkFields(settings);
    if (problem != ScaleFieldProblem::None) {
        Messages::error(ScaleTexts::testFieldProblem(problem), this);
        return;
    }
    QString password = m_ui->edScalePassword->text().trimmed();
    if (password.isEmpty())
        password = QString::fromLatin1(Pos2m::FactoryPassword);
    if (!Pos2m::isValidPassword(password)) {
        Messages::error(OptionsTexts::PasswordFormat, this);
        return;
    }
    const ScaleTexts::AttemptReport report = ScaleTexts::testReport(m_scale.connectTo(settings, password));
    m_ui->edScaleResult->setText(report.result);
    if (!report.box.isEmpty())
        Messages::error(report.box, this);
}
