#pragma once
// The register emulator in a folder of its own for one test program, and a shop selling on it
// (the sales screen on that shop: salesscreen.h). While an EmulatedRegister lives, its driver()
// talks to its folder (registers made inside another's life hand the folder back when they go);
// the paper tape it prints is read back with tape().
#include "testdatabase.h"
#include "fiscal/fiscaldriver.h"
#include "users/currentcashier.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class EmulatedRegister {
public:
    EmulatedRegister();
    ~EmulatedRegister();
    EmulatedRegister(const EmulatedRegister &) = delete;
    EmulatedRegister &operator=(const EmulatedRegister &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The driver object of the test (the emulator library), loaded on first use.
    DriverSlot &driver() { return m_driver; }
    QString path() const { return m_dir.path(); }
    // Everything printed so far, and the last fiscal check of it.
    QString tape() const;
    QString lastReceipt() const;
    // Every marking call the register got, in order: {"call": "begin", "code": ..., "status": ...,
    // "quantity": ..., "unit": ..., "fraction": ...}, {"call": "accept"}, "decline", "cancel".
    QList<QJsonObject> markingCalls() const;

private:
    QByteArray m_before; // the folder of the register this one was made inside, if any
    QTemporaryDir m_dir;
    DriverSlot m_driver;
};

// What the shop's database holds: the demo catalog and the general tax system, or nothing
// (the test writes its own goods and settings).
enum class ShopCatalog { Demo, Empty };

// A shop ready to sell on the emulated register: a database with the demo catalog and the
// general tax system, or an empty one. error() is empty when it is ready.
class DemoShop {
public:
    explicit DemoShop(ShopCatalog catalog = ShopCatalog::Demo);
    QString error() const { return m_error; }
    EmulatedRegister &kkt() { return m_kkt; }
    TestDatabase &db() { return *m_db; }
    CurrentCashier &cashier() { return m_cashier; }
    // The shop's database, register and cashier, as the program hands them to its windows.
    Session session() { return m_db->session(&m_kkt.driver(), &m_cashier); }

private:
    EmulatedRegister m_kkt;
    CurrentCashier m_cashier;
    std::unique_ptr<TestDatabase> m_db;
    QString m_error;
};
