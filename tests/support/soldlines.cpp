#include "soldlines.h"

namespace SoldLines {

bool record(QSqlDatabase db, CheckRecord check, const QList<Line> &lines)
{
    for (const Line &l : lines) {
        CheckFullRow row;
        row[FullColumn::GoodId] = QString::number(l.id);
        row[FullColumn::Name] = l.name;
        row[FullColumn::PaymentObject] = QStringLiteral("1");
        row[FullColumn::BasePrice] = l.mainPrice;
        row[FullColumn::Price] = l.price;
        row[FullColumn::Quantity] = l.quantity;
        row[FullColumn::Unit] = QStringLiteral("0");
        row[FullColumn::MarkType] = QStringLiteral("0");
        row[FullColumn::TaxRate] = QStringLiteral("6");
        check.rows << row;
    }
    return CheckRecordWriter::write(check, db).ok();
}

} // namespace SoldLines
