#pragma once
// The printable count sheet of an inventory: the document's number and date, what the list was
// filled from, and one row per good with its book quantity and an empty (or the counted)
// quantity to be filled in by hand, with room for the signatures. Built as HTML for Qt's text
// document; the window prints it (preview, printer, PDF).
#include "backoffice/stockdocument.h"

#include <QString>

namespace CountSheet {

inline const QString Title = QStringLiteral("ИНВЕНТАРИЗАЦИОННАЯ ОПИСЬ");

// organisation: the shop's name for the heading, may be empty.
QString html(const StockDocument &document, const QString &organisation = QString());

} // namespace CountSheet
