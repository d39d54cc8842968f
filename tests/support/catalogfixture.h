#pragma once
// Rows of the catalog written straight into a test database.
#include "testdatabase.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// A test class whose every test function gets a fresh database.
class DatabaseTest : public QObject {
protected:
    std::unique_ptr<TestDatabase> m_db;
    QSqlDatabase db() const { return m_db->connection(); }
    // Empty when the new database is open, else why it is not.
    QString freshDatabase()
    {
        m_db = std::make_unique<TestDatabase>();
        return m_db->isOpen() ? QString() : QStringLiteral("no database: ") + m_db->error();
    }
};

namespace CatalogFixture {

// A good with the columns the catalog reads; returns false (and logs) on a failed insert.
bool good(QSqlDatabase db, int id, const QString &name, const QString &price, int parent = 0,
          const QString &country = QString(), int unit = 0, const QString &w = QStringLiteral("нет"));
bool group(QSqlDatabase db, int id, const QString &name, int parent = 0);
bool barcode(QSqlDatabase db, int id, const QString &code);
bool country(QSqlDatabase db, int record, int code, const QString &name);
int count(QSqlDatabase db, const QString &sqlCount);
// Makes every insert into `table` for which the PSQL condition (on NEW) holds fail.
bool failOnInsert(QSqlDatabase db, const QString &table, const QString &condition);
// Makes every insert of a barcode equal to `code` fail with a database exception.
bool failOnBarcode(QSqlDatabase db, const QString &code);
// Makes every update of a good in group `group` fail with a database exception.
bool failOnGroupUpdate(QSqlDatabase db, int group);

} // namespace CatalogFixture
