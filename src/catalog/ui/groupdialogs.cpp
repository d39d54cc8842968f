/*
 * Three group dialogs over the goods database. TfmGroupSelect shows the group tree and accepts a
 * node only when the tree's parentRefusal allows it for the group being edited. TfmGroupEdit opens
 * TfmGroupSelect from its "..." button to pick a parent, reserves a new id through GoodsStore when
 * creating, and saves through createGroup or updateGroup. TfmGroupSettings lets each of four
 * attributes be switched on and picked from a list, asks for confirmation, and applies the chosen
 * ones to the group through GoodsStore. Each dialog reports store outcomes through its
 * CatalogUiContext.
 */
#include "catalog/ui/groupdialogs.h"

#include "catalog/catalogtexts.h"
#include "catalog/choicelists.h"
#include "catalog/grouptree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>


// --- TfmGroupSelect ---

TfmGroupSelect::TfmGroupSelect(QSqlDatabase db, int editedGroup, QWidget *parent, const CatalogUi &ui)
    : QDialog(parent), m_ui(this, ui), m_edited(editedGroup)
{
    setObjectName(QStringLiteral("fmGroupSelect"));
    setWindowTitle(CatalogTexts::GroupSelectCaption);
    // groupTreeView sets m_model through its last argument, and the very next line uses m_model.
    m_tree = groupTreeView(db, QStringLiteral("treeGroups"), this, &m_model);
    // Starts on the root, id 0.
    m_tree->setCurrentIndex(m_model->indexOfId(0));
    connect(m_tree, &QTreeView::doubleClicked, this, [this] { choose(); });
    QPushButton *ok = nullptr;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(dialogButtons(this, QStringLiteral("ОК"), QStringLiteral("ЗАКРЫТЬ"), &ok));
    connect(ok, &QPushButton::clicked, this, &TfmGroupSelect::choose);
    resize(420, 520);
}

TfmGroupSelect::~TfmGroupSelect() = default;

void TfmGroupSelect::selectGroup(int id) { showGroup(m_tree, m_model, id); }

void TfmGroupSelect::choose()
{
    const QModelIndex index = m_tree->currentIndex();
    if (!index.isValid())
        return;
    const int id = GroupTreeModel::idOf(index);
    // With editedGroup > 0, the group itself and its subtree are refused. The error is shown and
    // the dialog stays open.
    const QString refusal = m_model->tree().parentRefusal(id, m_edited);
    if (!refusal.isEmpty()) {
        m_ui.prompt().error(refusal);
        return;
    }
    m_chosenId = id;
    // The root, id 0, means no group, so the chosen name is left empty.
    m_chosenName = id > 0 ? m_model->tree().name(id) : QString();
    accept();
}

// --- TfmGroupEdit ---

TfmGroupEdit::TfmGroupEdit(QSqlDatabase db, int groupId, int parentId, QWidget *parent, const CatalogUi &ui)
    : QDialog(parent), m_db(db), m_ui(this, ui), m_create(groupId <= 0), m_id(groupId), m_parent(parentId)
{
    setObjectName(QStringLiteral("fmGroupEdit"));
    setWindowTitle(m_create ? CatalogTexts::GroupNewCaption : CatalogTexts::GroupEditCaption);
    m_idField = new QLineEdit(this);
    m_idField->setObjectName(QStringLiteral("edID"));
    // The id is only shown: the reserved id when creating, the group's own id when editing.
    m_idField->setEnabled(false);
    m_idField->setToolTip(CatalogTexts::GroupIdHint);
    m_parentField = new QLineEdit(this);
    m_parentField->setObjectName(QStringLiteral("edParent"));
    // The parent field is read-only; it changes only through the "..." and "×" buttons.
    m_parentField->setReadOnly(true);
    m_parentField->setContextMenuPolicy(Qt::NoContextMenu);
    auto *choose = new QToolButton(this);
    choose->setObjectName(QStringLiteral("btnParent"));
    choose->setText(QStringLiteral("..."));
    auto *clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("btnParentClear"));
    clear->setText(QStringLiteral("×"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edName"));
    m_name->setMaxLength(80);
    m_name->setContextMenuPolicy(Qt::NoContextMenu);

    auto *parentRow = new QHBoxLayout;
    parentRow->addWidget(m_parentField, 1);
    parentRow->addWidget(choose);
    parentRow->addWidget(clear);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ID:"), m_idField);
    form->addRow(QStringLiteral("Родительская группа:"), parentRow);
    form->addRow(m_create ? QStringLiteral("Название новой группы:") : QStringLiteral("Название группы:"), m_name);
    QPushButton *ok = nullptr;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(dialogButtons(this, m_create ? QStringLiteral("СОЗДАТЬ") : QStringLiteral("ОК"), QStringLiteral("ЗАКРЫТЬ"), &ok));
    connect(ok, &QPushButton::clicked, this, &TfmGroupEdit::save);
    // Clearing sets parent 0 with an empty name.
    connect(clear, &QToolButton::clicked, this, [this] { setParentGroup(0, QString()); });
    connect(choose, &QToolButton::clicked, this, [this] {
        // When creating, there is no group to protect, so 0 is passed. When editing, the group's
        // own id is passed so that it and its subtree are refused as parents.
        TfmGroupSelect select(m_db, m_create ? 0 : int(m_id), this, m_ui.forChildren());
        // Preselects the current parent in the tree.
        select.selectGroup(m_parent);
        if (m_ui.run(select) == QDialog::Accepted)
            setParentGroup(select.chosenId(), select.chosenName());
    });

    // The tree is loaded only to look up the names of the group and its parent.
    GroupTree tree;
    tree.load(db);
    if (m_create) {
        GoodsStore store(db);
        // If no new id can be reserved, m_id stays 0, an error is shown, and the dialog still
        // opens.
        if (const auto id = store.newGroupId()) {
            m_id = *id;
            m_idField->setText(QString::number(m_id));
        } else {
            m_id = 0;
            m_ui.prompt().error(CatalogTexts::GroupIdFailed);
        }
    } else {
        m_idField->setText(QString::number(m_id));
        m_name->setText(tree.name(groupId));
    }
    setParentGroup(parentId, parentId > 0 ? tree.name(parentId) : QString());
    resize(460, 160);
}

void TfmGroupEdit::setName(const QString &name) { m_name->setText(name); }

void TfmGroupEdit::setParentGroup(int id, const QString &name)
{
    m_parent = id;
    // Id 0 empties the field whatever name is passed.
    m_parentField->setText(id > 0 ? name : QString());
}

void TfmGroupEdit::save()
{
    GoodsStore store(m_db);
    const CatalogOutcome done =
        m_create ? store.createGroup(m_id, m_name->text(), m_parent) : store.updateGroup(m_id, m_name->text(), m_parent);
    // When report() returns false, the dialog stays open.
    if (m_ui.report(done))
        accept();
}

// --- TfmGroupSettings ---

TfmGroupSettings::TfmGroupSettings(QSqlDatabase db, int groupId, const QString &groupName, QWidget *parent,
                                   const CatalogUi &ui)
    : QDialog(parent), m_db(db), m_ui(this, ui), m_group(groupId), m_name(groupName)
{
    setObjectName(QStringLiteral("fmGroupSettings"));
    setWindowTitle(CatalogTexts::GroupSettingsCaption);
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(CatalogTexts::groupSettingsNote(groupName), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    // The titles, the lists and the labels in apply() are indexed by the Box enum, so their orders
    // must match.
    const QString titles[BoxCount] = {QStringLiteral(" Признак (тип)"), QStringLiteral(" Маркировка"),
                                      QStringLiteral(" Ставка НДС"), QStringLiteral("Мера количества")};
    const QList<Choice> lists[BoxCount] = {ChoiceLists::paymentTypes(), ChoiceLists::cardMarkTypes(db),
                                           ChoiceLists::vatRates(), ChoiceLists::cardUnits(db)};
    auto *form = new QFormLayout;
    for (int i = 0; i < BoxCount; ++i) {
        m_boxes[i] = new QCheckBox(titles[i], this);
        m_lists[i] = new QComboBox(this);
        for (const Choice &c : lists[i])
            m_lists[i]->addItem(c.text, c.code);
        // Starts with no entry chosen; the list is enabled only while its box is checked.
        m_lists[i]->setCurrentIndex(-1);
        m_lists[i]->setEnabled(false);
        connect(m_boxes[i], &QCheckBox::toggled, m_lists[i], &QComboBox::setEnabled);
        form->addRow(m_boxes[i], m_lists[i]);
    }
    layout->addLayout(form);
    QPushButton *ok = nullptr;
    layout->addLayout(dialogButtons(this, QStringLiteral("ОК"), QStringLiteral("ЗАКРЫТЬ"), &ok));
    connect(ok, &QPushButton::clicked, this, &TfmGroupSettings::apply);
}

void TfmGroupSettings::choose(int box, int code)
{
    m_boxes[box]->setChecked(true);
    // findData gives -1 when the code is absent. That leaves no entry, and apply() then skips the
    // box.
    m_lists[box]->setCurrentIndex(m_lists[box]->findData(code));
}

void TfmGroupSettings::apply()
{
    GroupSettings settings;
    QList<QPair<QString, QString>> lines;
    const QString labels[BoxCount] = {CatalogTexts::TypeLine, CatalogTexts::MarkTypeLine, CatalogTexts::VatLine,
                                      CatalogTexts::UnitLine};
    for (int i = 0; i < BoxCount; ++i) {
        // A checked box whose list has no entry is skipped like an unchecked one.
        if (!m_boxes[i]->isChecked() || m_lists[i]->currentIndex() < 0)
            continue;
        const int code = m_lists[i]->currentData().toInt();
        // Collects label and text pairs for the confirmation question.
        lines.append({labels[i], m_lists[i]->currentText()});
        switch (i) {
        case TypeBox: settings.typeCode = code; break;
        case MarkTypeBox: settings.markType = code; break;
        case VatBox: settings.vatCode = code; break;
        case UnitBox:
            settings.unitCode = code;
            // The unit carries its text as well as its code.
            settings.unitText = m_lists[i]->currentText();
            break;
        }
    }
    // With nothing chosen, "ОК" does nothing and the dialog stays open.
    if (settings.isEmpty())
        return;
    // Only "Да" proceeds; "Нет" and "Отмена" both leave the dialog open.
    if (!m_ui.prompt().askYesNoCancel(CatalogTexts::groupOperationQuestion(m_name, lines)))
        return;
    // The dialog is accepted only when report() returns true for the applied outcome.
    if (m_ui.report(GoodsStore(m_db).applyToGroup(m_group, settings)))
        accept();
}
