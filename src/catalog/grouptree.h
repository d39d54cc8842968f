#pragma once
// The tree of goods groups that every window showing groups builds the same way: a root
// "Номенклатура" with id 0, under it the groups whose parent is 0, and so on to any depth; a
// group whose chain of parents does not reach 0 is not shown. Children are ordered by name.
//
// GroupTreeModel is the one model of that tree for every view (catalog, group chooser,
// exchange, stock documents, reports, price tags). It also carries the drag-and-drop rules of
// the catalog: a good may be dropped on any group but its own, a group on any node outside
// its own subtree; the drop itself is left to whoever listens to the drop signals.
#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class GroupTree {
public:
    struct Node {
        int id = 0;
        QString name;
        int parent = 0;
        QList<int> children; // ids, by name
    };

    // Reads the groups; false (and an empty tree with its root) when the read failed.
    bool load(QSqlDatabase db);
    // A tree from rows (id, name, parent) already in parent-then-name order.
    void build(const QList<Node> &rows);

    bool contains(int id) const { return m_nodes.contains(id); }
    const Node *node(int id) const;
    QString name(int id) const;
    int parentOf(int id) const;
    QList<int> children(int id) const;
    // Whether `id` is `ancestor` itself or lies below it.
    bool isInSubtree(int id, int ancestor) const;
    // Every group of the tree below the root, parents before children.
    QList<int> allIds() const { return m_order; }

    // Why `chosen` cannot become the parent of group `edited` (empty when it can): neither the
    // group itself nor any group inside it.
    QString parentRefusal(int chosen, int edited) const;

    // The drop rules.
    bool acceptsGood(int goodParent, int target) const { return contains(target) && target != goodParent; }
    bool acceptsGroup(int group, int target) const
    {
        return group > 0 && contains(group) && contains(target) && !isInSubtree(target, group);
    }

private:
    QHash<int, Node> m_nodes;
    QList<int> m_order;
};

class GroupTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 1;
    static QString goodMime() { return QStringLiteral("application/x-tirel-good"); }
    static QString groupMime() { return QStringLiteral("application/x-tirel-group"); }
    // What a dragged good carries: its id and its group.
    static QByteArray goodDragData(qint64 goodId, int parent);

    explicit GroupTreeModel(QSqlDatabase db, QObject *parent = nullptr);

    // Reads the groups again; false when the read failed (the tree then holds only its root).
    bool reload();
    const GroupTree &tree() const { return m_tree; }
    QModelIndex indexOfId(int id) const;
    static int idOf(const QModelIndex &index);
    // Only the tree, without drag and drop (the group chooser).
    void setDragDropEnabled(bool on) { m_dragDrop = on; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    // Emitted for an accepted drop; the listener moves the row in the database.
    void goodDropped(qint64 goodId, int targetGroup);
    void groupDropped(int groupId, int targetGroup);

private:
    // Node ids are the internal ids of the indexes; the root is 0.
    QModelIndex indexOf(int id, int column = 0) const;

    QSqlDatabase m_db;
    GroupTree m_tree;
    bool m_dragDrop = true;
};
