#pragma once
// Stock rows written straight into a test database: a good's stock and kind, a recorded check
// line, a partner.
#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace StockFixture {

// Sets the good's stock text (empty for NULL), GOOD_W, mark type and unit code.
bool setGood(QSqlDatabase db, int id, const QString &stock, const QString &w = QStringLiteral("нет"), int markType = 0,
             int unit = 0);
QString stock(QSqlDatabase db, int id);

// A recorded check of one line, through the procedures the check record uses.
struct CheckLine {
    int operation = 1;
    int goodId = 0;
    QString quantity = QStringLiteral("1");
    int payType = 4;
    int markType = 0;
    int unit = 0;
    QString fraction;  // "n/m" of a pack sold in parts
    QString markCode;
};
bool addCheck(QSqlDatabase db, const QDate &date, const CheckLine &line);

// A partner row; statuses 1 where set, null otherwise.
int addPartner(QSqlDatabase db, const QString &name, bool supplier, bool buyer, bool active = true,
               const QString &inn = QString());

} // namespace StockFixture
