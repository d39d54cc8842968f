#pragma once
// Whether a connection still reaches its database, and getting it back when it does not: a
// server that went away and came back, or a network that did, leaves the open connection dead;
// this opens it anew. Every handle copied from the connection shares the reopened one.
#include <QSqlDatabase>
#include <QString>

class DatabaseLink {
public:
    explicit DatabaseLink(QSqlDatabase db) : m_db(db) {}

    // Asks the database; when it does not answer, reopens the connection and asks again. A
    // connection inside an explicit transaction is left alone (true: its work is under way).
    bool check();
    // The answer of the last check().
    bool reachable() const { return m_reachable; }

    // What the sales screen shows while the database cannot be reached.
    static QString unreachableText();

private:
    bool answers();

    QSqlDatabase m_db;
    bool m_reachable = true;
};
