#pragma once
// A fresh, fully upgraded database in a temporary folder, with its own DataModule made current.
// The first one in a process is built for real; later ones copy it, which is much faster.
#include "db/datamodule.h"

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
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DataModule> m_module;
    QString m_error;
};
