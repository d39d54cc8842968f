#pragma once
// One sale used by the tests of printing and of its recovery, in-process and in a child process:
// milk (2 pieces, 10 % off) and weighed cheese (0.456 kg), total 458.22, settled and ready to print.
#include "db/money.h"
#include "fiscal/checkprint.h"

#include <QSqlDatabase>

class CurrentCheck;

namespace SampleSale {

Money money(const char *text);
// The two goods, with 10 pieces of milk and 5.000 kg of cheese in stock.
bool addGoods(QSqlDatabase db);
// Composes the sale on the check (operation and payment method as given); false when the
// discount was refused.
bool compose(CurrentCheck &check, int operation = 1, int method = 4);
bool settle(CurrentCheck &check, int taxAnswer = 21);
// The print job: the cash part as given, the rest electronic.
CheckPrintJob job(const CurrentCheck &check, Money cash, const QString &cashier = QStringLiteral("Иванов Иван"));

} // namespace SampleSale
