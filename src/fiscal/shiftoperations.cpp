#include "fiscal/shiftoperations.h"

#include "ui/messages.h"
#include "db/money.h"
#include "fiscal/fiscaldriver.h"
#include "fiscal/kktstatus.h"

#include <QDateTime>

namespace {

const QString fourSpaces = QStringLiteral("    ");
const QString fiveSpaces = QStringLiteral("     ");

// The service login may print an X report but must never appear on a fiscal document.
bool validCashier(const KktCashier &cashier, QWidget *parent)
{
    const QString name = cashier.name.trimmed();
    if (!name.isEmpty() && name != QLatin1String("ZELTO"))
        return true;
    Messages::error(QStringLiteral("Некорректные данные пользователя:     \r\n\r\nотсутствуют ФИО."), parent);
    return false;
}

bool reachRegister(FiscalDriver &driver, const QString &noLinkText, QWidget *parent)
{
    if (driver.open() == LIBFPTR_OK)
        return true;
    KktStatus::instance().markDisconnected();
    Messages::error(noLinkText, parent);
    return false;
}

// A driver refusal is shown with the driver's own words.
bool succeeded(FiscalDriver &driver, int result, const QString &suffix, QWidget *parent)
{
    if (result == LIBFPTR_OK)
        return true;
    Messages::error(driver.errorDescription() + suffix, parent);
    return false;
}

void sendCashier(FiscalDriver &driver, const KktCashier &cashier)
{
    driver.setParam(1021, KktCommands::cashierText(cashier.name));
    driver.setParam(1203, cashier.inn.trimmed());
}

bool clocksDrifted(const QDateTime &registerTime)
{
    const qint64 minutes = qAbs(registerTime.secsTo(QDateTime::currentDateTime())) / 60;
    return minutes > 10;
}

int printWhileWaiting(const KktWait &wait, KktWaitMode mode, const std::function<int()> &print)
{
    if (wait.show)
        wait.show(mode);
    const int result = print();
    if (wait.close)
        wait.close();
    return result;
}

} // namespace

namespace KktCommands {

QString cashierText(const QString &name)
{
    return QStringLiteral("Кассир ") + name.trimmed();
}

bool connectRegister(QWidget *parent)
{
    KktStatus &status = KktStatus::instance();
    FiscalDriver *driver = FiscalDriver::shared();
    if (!driver) {
        status.markDisconnected();
        Messages::error(QStringLiteral("Не могу подключиться к драйверу ККТ.     \r\n"
                                       "Проверьте, установлен ли Драйвер ККТ АТОЛ версии 10.     "),
                        parent);
        return false;
    }
    if (driver->open() != LIBFPTR_OK) {
        status.markDisconnected();
        Messages::error(QStringLiteral("Не могу подключиться к ККТ.     "), parent);
        return false;
    }
    if (!succeeded(*driver, driver->queryStatus(), fiveSpaces, parent)) {
        status.markDisconnected();
        return false;
    }
    status.markConnected(driver->getParamString(LIBFPTR_PARAM_MODEL_NAME),
                         driver->getParamString(LIBFPTR_PARAM_SERIAL_NUMBER));
    return true;
}

bool probeRegister()
{
    KktStatus &status = KktStatus::instance();
    FiscalDriver *driver = FiscalDriver::shared();
    if (driver && driver->open() == LIBFPTR_OK && driver->queryStatus() == LIBFPTR_OK) {
        status.markConnected(driver->getParamString(LIBFPTR_PARAM_MODEL_NAME),
                             driver->getParamString(LIBFPTR_PARAM_SERIAL_NUMBER));
        return true;
    }
    status.markDisconnected();
    return false;
}

bool openShift(const KktCashier &cashier, const KktWait &wait, QWidget *parent)
{
    if (!validCashier(cashier, parent))
        return false;
    FiscalDriver *driver = FiscalDriver::existing();
    if (!driver || !reachRegister(*driver, QStringLiteral("Нет связи с ККТ.     "), parent))
        return false;
    if (!succeeded(*driver, driver->queryStatus(), fiveSpaces, parent))
        return false;
    if (driver->getParamInt(LIBFPTR_PARAM_SHIFT_STATE) != LIBFPTR_SS_CLOSED) {
        Messages::warning(QStringLiteral("Смена в ККТ открыта.     "), parent);
        return false;
    }
    if (clocksDrifted(driver->getParamDateTime(LIBFPTR_PARAM_DATE_TIME))
        && !Messages::ask(QStringLiteral("Дата/время в ПК и ККТ расходятся более чем на 10 минут!     "
                                         "\r\n\r\nВсё равно открыть смену?     "),
                          parent))
        return false;
    sendCashier(*driver, cashier);
    if (!succeeded(*driver, driver->operatorLogin(), fiveSpaces, parent))
        return false;
    const int result = printWhileWaiting(wait, KktWaitMode::OpenShift, [driver] { return driver->openShift(); });
    return succeeded(*driver, result, fiveSpaces, parent);
}

bool closeShift(const KktCashier &cashier, const KktWait &wait, QWidget *parent)
{
    if (!validCashier(cashier, parent))
        return false;
    FiscalDriver *driver = FiscalDriver::existing();
    if (!driver || !reachRegister(*driver, QStringLiteral("Не связи с ККТ.    "), parent))
        return false;
    driver->resetError();
    if (!succeeded(*driver, driver->queryStatus(), fourSpaces, parent))
        return false;
    if (driver->getParamInt(LIBFPTR_PARAM_SHIFT_STATE) == LIBFPTR_SS_CLOSED) {
        Messages::warning(QStringLiteral("Смена в ККТ закрыта.    "), parent);
        return false;
    }
    sendCashier(*driver, cashier);
    if (!succeeded(*driver, driver->operatorLogin(), fourSpaces, parent))
        return false;
    driver->setParam(LIBFPTR_PARAM_REPORT_TYPE, int(LIBFPTR_RT_CLOSE_SHIFT));
    const int result = printWhileWaiting(wait, KktWaitMode::ZReport, [driver] { return driver->report(); });
    return succeeded(*driver, result, fourSpaces, parent);
}

bool xReport(const KktCashier &cashier, const KktWait &wait, QWidget *parent)
{
    FiscalDriver *driver = FiscalDriver::existing();
    if (!driver || !reachRegister(*driver, QStringLiteral("  Нет связи с ККТ.     "), parent))
        return false;
    sendCashier(*driver, cashier);
    driver->setParam(LIBFPTR_PARAM_REPORT_TYPE, int(LIBFPTR_RT_X));
    const int result = printWhileWaiting(wait, KktWaitMode::XReport, [driver] { return driver->report(); });
    return succeeded(*driver, result, fiveSpaces, parent);
}

bool cashIncome(const KktCashier &cashier, const AmountAsker &askAmount, QWidget *parent)
{
    FiscalDriver *driver = FiscalDriver::existing();
    if (driver && !reachRegister(*driver, QStringLiteral(" Нет связи с ККТ.     "), parent))
        return false;
    if (!validCashier(cashier, parent) || !driver)
        return false;
    if (!succeeded(*driver, driver->queryStatus(), fiveSpaces, parent))
        return false;
    if (driver->getParamInt(LIBFPTR_PARAM_SHIFT_STATE) == LIBFPTR_SS_CLOSED) {
        Messages::warning(QStringLiteral(" Смена в ККТ закрыта, операцию выполнить невозможно.     "), parent);
        return false;
    }
    const QString text = askAmount ? askAmount() : QString();
    const auto amount = Money::parse(text);
    if (!amount || amount->units() <= 0)
        return false;
    driver->setParam(LIBFPTR_PARAM_SUM, amount->toText());
    return succeeded(*driver, driver->cashIncome(), fiveSpaces, parent);
}

void showDriverVersion(QWidget *parent)
{
    if (FiscalDriver *driver = FiscalDriver::existing())
        Messages::info(QStringLiteral(" Версия драйвера ККТ ") + driver->version(), parent);
}

} // namespace KktCommands
