#pragma once
// Questions to the database catalogue: does an object exist, how is it shaped.
#include <QSqlDatabase>
#include <QString>

class SchemaCatalog {
public:
    explicit SchemaCatalog(QSqlDatabase db) : m_db(db) {}

    bool hasColumn(const QString &table, const QString &column) const;
    bool hasTable(const QString &table) const;
    bool hasProcedure(const QString &procedure) const;
    bool hasSequence(const QString &sequence) const;
    bool hasTrigger(const QString &trigger) const;
    bool hasIndex(const QString &index) const;
    // A missing procedure counts 0.
    int procedureInputs(const QString &procedure) const;
    int procedureOutputs(const QString &procedure) const;
    int columnCount(const QString &table) const;
    // Declared length in characters of a text column and whether it is variable-length text;
    // -1 when the column does not exist.
    int textColumnLength(const QString &table, const QString &column, bool *isVarchar = nullptr) const;

private:
    bool exists(const QString &sql, const QString &a, const QString &b = QString()) const;
    int count(const QString &sql, const QString &name) const;

    QSqlDatabase m_db;
};
