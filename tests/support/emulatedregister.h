#pragma once
// The register emulator in a folder of its own for one test program, and the cashier's hands on
// the sales screen. While an EmulatedRegister lives, the process-wide driver object talks to its
// folder; the paper tape it prints is read back with tape().
#include "testdatabase.h"

#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TfmReg;
class QWidget;

class EmulatedRegister {
public:
    EmulatedRegister();
    ~EmulatedRegister();
    EmulatedRegister(const EmulatedRegister &) = delete;
    EmulatedRegister &operator=(const EmulatedRegister &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // Everything printed so far, and the last fiscal check of it.
    QString tape() const;
    QString lastReceipt() const;
    // Every marking call the register got, in order: {"call": "begin", "code": ..., "status": ...,
    // "quantity": ..., "unit": ..., "fraction": ...}, {"call": "accept"}, "decline", "cancel".
    QList<QJsonObject> markingCalls() const;

private:
    QTemporaryDir m_dir;
};

// A shop ready to sell on the emulated register: a database with the demo catalog and the
// general tax system. error() is empty when it is ready.
class DemoShop {
public:
    DemoShop();
    QString error() const { return m_error; }
    EmulatedRegister &kkt() { return m_kkt; }
    TestDatabase &db() { return *m_db; }

private:
    EmulatedRegister m_kkt;
    std::unique_ptr<TestDatabase> m_db;
    QString m_error;
};

// A scanner's burst of digits ended by Enter on the sales screen, then the typing pause.
void scanOnSalesScreen(TfmReg &window, const QString &code);

// The first administrator (Иванова Мария) logs in and opens the register's shift; the message
// that stopped it, or empty.
QString logInAndOpenShift();
// The sales screen over the database, shown at 1024 x 768 with the English keyboard layout.
std::unique_ptr<TfmReg> showSalesScreen(QSqlDatabase db);
// The cashier's answer to the payment dialog (electronic: that amount, the rest cash; empty:
// all of it electronic) and to the check-information window once the check is printed
// (printed is set then). False when modal is neither.
bool payAndPrint(QWidget *modal, const QString &electronic, bool &printed);
