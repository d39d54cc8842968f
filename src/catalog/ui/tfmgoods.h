#pragma once
// The catalog window "Номенклатура" (fmGoods): the group tree on the left, the goods of the
// chosen group (or of the whole catalog) on the right with a name filter, the goods card,
// the group dialogs, drag and drop of goods and groups, the group operations and the weight
// prefixes.
#include "catalog/goodlistmodel.h"
#include "catalog/grouptree.h"
#include "catalog/ui/catalogui.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class QTimer;
class QTreeView;
class GroupHighlightDelegate;

class TfmGoods : public QDialog {
    Q_OBJECT
public:
    static constexpr int FilterDelayMs = 1500;

    explicit TfmGoods(QSqlDatabase db, QWidget *parent = nullptr, const CatalogUi &ui = {});
    ~TfmGoods() override;

    QTreeView *groupTree() const { return m_tree; }
    QTableView *goodsGrid() const { return m_grid; }
    GroupTreeModel *groupModel() const { return m_groups; }
    GoodListModel *goodsModel() const { return m_goods; }
    QLineEdit *filterField() const { return m_filter; }
    QCheckBox *wholeCatalogBox() const { return m_whole; }
    QRadioButton *startsWithButton() const { return m_starts; }
    QRadioButton *containsButton() const { return m_contains; }
    QTimer *filterTimer() const { return m_filterTimer; }

    int selectedGroup() const;
    void selectGroup(int id);
    qint64 currentGoodId() const;
    // Moves the current row to a good (reading the list on until it comes).
    bool setCurrentGood(qint64 id);
    // The node painted red: the group of the current good while the whole catalog is listed.
    int highlightedGroup() const;

    // The window's commands.
    void addGood();
    void copyGood();
    void editGood();
    void deleteGood();
    void createGroup();
    void editGroup();
    void deleteGroup();
    void groupOperations(int groupId);
    void otherSettings();
    void dropGood(qint64 goodId, int targetGroup);
    void dropGroup(int groupId, int targetGroup);
    // Reopens the list for the tree, the box, the filter mode and the filter text.
    void refreshList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GoodsQuery queryFromControls() const;
    // Rebuilds the tree keeping the expanded nodes, then selects (and scrolls to) a node.
    void rebuildTree(int selectId, bool expandSelected = false);
    // Reopens the list keeping the current row and the visible position.
    void reopenKeepingPosition(int row);
    void showGoodGroup();
    void runEditor(bool add, bool copy);

    QSqlDatabase m_db;
    CatalogUiContext m_ui;
    GroupTreeModel *m_groups;
    GoodListModel *m_goods;
    GroupHighlightDelegate *m_highlight;
    QTreeView *m_tree;
    QTableView *m_grid;
    QLineEdit *m_filter;
    QCheckBox *m_whole;
    QRadioButton *m_starts;
    QRadioButton *m_contains;
    QTimer *m_filterTimer;
    bool m_quiet = false; // selection changes made by the window itself
};
