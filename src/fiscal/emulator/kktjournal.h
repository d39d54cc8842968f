#pragma once
// The emulated register's paper tape: every printed document in plain text, appended to a file.
#include "kktstate.h"

#include <QStringList>

struct KktDocumentHead
{
    QString model;
    QString serial;
    int shiftNumber = 0;
    QDateTime at;
    QString cashier;
    QString cashierInn;
};

struct KktFiscalMark
{
    int documentNumber = 0;
    QString fiscalSign;
};

namespace KktJournal {

// Printed name of a LIBFPTR_TAX_... value; empty for a value the register does not know.
QString taxName(int taxType);

QStringList receipt(const KktDocumentHead &head, const KktReceipt &receipt, int receiptNumber,
                    const KktFiscalMark &mark, qint64 change);
QStringList cancelledReceipt(const KktDocumentHead &head, const KktReceipt &receipt);
QStringList shiftOpened(const KktDocumentHead &head, const KktFiscalMark &mark);
QStringList shiftReport(const KktDocumentHead &head, const KktShiftTotals &totals,
                        qint64 cashInDrawer, const KktFiscalMark *closing);
QStringList cashIncome(const KktDocumentHead &head, qint64 sum, qint64 cashInDrawer);

bool append(const QString &path, const QStringList &document);

} // namespace KktJournal
