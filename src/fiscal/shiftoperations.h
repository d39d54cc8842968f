#pragma once
// The register commands of the main window: connection, shift opening, X report, shift closing
// with the Z report, cash deposit and the driver version. Each works on the driver object of the
// run (DriverSlot), reports to the cashier through the prompt it is given and keeps KktStatus up to date.
#include <QString>
#include <functional>

class DriverSlot;
class Prompt;

// The logged-in user as the register must know it.
struct KktCashier
{
    QString name;
    QString inn;
};

enum class KktWaitMode { XReport = 1, ZReport = 2, OpenShift = 3 };

// Shown while the register prints a shift document; either function may be empty.
struct KktWait
{
    std::function<void(KktWaitMode)> show;
    std::function<void()> close;
};

namespace KktCommands {

// Cashier text of tag 1021 for shift documents: "Кассир" and the trimmed name.
QString cashierText(const QString &name);

// "Подключение ККТ": creates the driver object when needed, connects, reads model and serial.
bool connectRegister(Prompt &prompt, DriverSlot &driver);
// The same without any message, for the start of the program; true when connected.
bool probeRegister(DriverSlot &driver);

// Each answers true when the register printed the document; none of them loads the driver.
bool openShift(Prompt &prompt, DriverSlot &driver, const KktCashier &cashier, const KktWait &wait = {});
bool closeShift(Prompt &prompt, DriverSlot &driver, const KktCashier &cashier, const KktWait &wait = {});
bool xReport(Prompt &prompt, DriverSlot &driver, const KktCashier &cashier, const KktWait &wait = {});

// Asks the cashier for the deposit; answers the amount as text ("1500.00"), or empty / "0" for none.
using AmountAsker = std::function<QString()>;
bool cashIncome(Prompt &prompt, DriverSlot &driver, const KktCashier &cashier, const AmountAsker &askAmount);

// "Версия драйвера"
void showDriverVersion(Prompt &prompt, DriverSlot &driver);

} // namespace KktCommands
