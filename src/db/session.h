#pragma once
// What one run of the program works with: the data module and its main connection, the
// register driver and the logged-in cashier. The program creates each of them once (app/) and
// hands this small set of pointers to the windows and engines that need them; a test makes its
// own. Nothing here is process-wide.
#include <QSqlDatabase>
#include <QString>

class DataModule;
class DriverSlot;
struct CurrentCashier;

struct Session {
    DataModule *data = nullptr;
    DriverSlot *driver = nullptr;
    CurrentCashier *cashier = nullptr;

    // The main connection of the data module; invalid without one.
    QSqlDatabase db() const;
    // The database folder (the check files and the key files live there); empty without a module.
    QString dbDir() const;
};
