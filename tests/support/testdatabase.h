#pragma once
// A fresh, fully upgraded database in a temporary folder, with its own DataModule.
// The first one in a process is built for real; later ones copy it, which is much faster.
#include "db/datamodule.h"
#include "db/session.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    bool isOpen() const;
    QString baseDir() const { return m_dir.path(); }
    DataModule &module() { return *m_module; }
    QSqlDatabase connection() const { return m_module->db(); }
    // A session on this database with the driver and the cashier the test gives.
    Session session(DriverSlot *driver = nullptr, CurrentCashier *cashier = nullptr) const
    {
        return Session{m_module.get(), driver, cashier};
    }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DataModule> m_module;
    QString m_error;
};
