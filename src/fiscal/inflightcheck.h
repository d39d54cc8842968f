#pragma once
// The check whose receipt is being closed. Before closeReceipt the complete record is written
// to the journal file; the register's answer (document number and fiscal sign) completes it;
// the commit of the record removes it. A journal found at any other time is a check whose fate
// the program did not see to the end: a crash, a kill, a register that stopped answering. It is
// settled against the register (checkreconcile.h) before any new receipt opens.
#include "fiscal/checkrecord.h"

#include <QString>

struct InFlightCheck {
    enum class Stage {
        Closing, // closeReceipt sent or about to be; whether the document closed is not known
        Closed,  // the register closed the document: the record is complete
    };

    Stage stage = Stage::Closing;
    // The register's last document number before the receipt opened: the check's document,
    // when the register closed it, is the next one.
    qint64 documentBefore = -1;
    CheckRecord record;
};

namespace InFlightJournal {

struct Read {
    enum State { None, Present, Unreadable } state = None;
    InFlightCheck check;
    QString error; // why an Unreadable file is no journal
};

Read read(const QString &path);
bool write(const InFlightCheck &check, const QString &path, QString *error = nullptr);
bool remove(const QString &path);

} // namespace InFlightJournal
