#pragma once
// The group dialogs of the catalog: create or change a group (fmGroupEdit), choose a group
// (fmGroupSelect) and set attributes on every good of a group and its subgroups
// (fmGroupSettings).
#include "catalog/goodsstore.h"
#include "catalog/ui/catalogui.h"

#include <QDialog>
#include <QSqlDatabase>

class GroupTreeModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeView;

class TfmGroupSelect : public QDialog {
    Q_OBJECT
public:
    // editedGroup > 0: choosing a parent for that group (itself and its subtree refused);
    // 0: choosing a group for a good (any node; the root means none).
    TfmGroupSelect(QSqlDatabase db, int editedGroup, QWidget *parent = nullptr, const CatalogUi &ui = {});
    ~TfmGroupSelect() override;

    int chosenId() const { return m_chosenId; }
    QString chosenName() const { return m_chosenName; }
    QTreeView *tree() const { return m_tree; }
    void selectGroup(int id);
    // "ОК" or a double click.
    void choose();

private:
    CatalogUiContext m_ui;
    GroupTreeModel *m_model;
    QTreeView *m_tree;
    int m_edited;
    int m_chosenId = 0;
    QString m_chosenName;
};

class TfmGroupEdit : public QDialog {
    Q_OBJECT
public:
    // groupId 0: a new group under `parentId`; otherwise the group to change.
    TfmGroupEdit(QSqlDatabase db, int groupId, int parentId, QWidget *parent = nullptr, const CatalogUi &ui = {});

    qint64 groupId() const { return m_id; }
    int parentId() const { return m_parent; }
    void setName(const QString &name);
    void setParentGroup(int id, const QString &name);
    // "СОЗДАТЬ" / "ОК".
    void save();

private:
    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    bool m_create;
    qint64 m_id = 0;
    int m_parent = 0;
    QLineEdit *m_idField;
    QLineEdit *m_parentField;
    QLineEdit *m_name;
};

class TfmGroupSettings : public QDialog {
    Q_OBJECT
public:
    TfmGroupSettings(QSqlDatabase db, int groupId, const QString &groupName, QWidget *parent = nullptr,
                     const CatalogUi &ui = {});

    // Checks a box and chooses the entry with that code in its list (tests and scripted use).
    void choose(int box, int code);
    // "ОК".
    void apply();

    enum Box { TypeBox, MarkTypeBox, VatBox, UnitBox, BoxCount };

private:
    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    int m_group;
    QString m_name;
    QCheckBox *m_boxes[BoxCount];
    QComboBox *m_lists[BoxCount];
};
