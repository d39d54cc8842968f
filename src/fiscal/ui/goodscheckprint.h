#pragma once
// A goods check on paper: a print preview, a printer chosen in the print dialog, or a PDF file.
#include "fiscal/goodscheck.h"

#include <functional>

class QWidget;
class QSqlDatabase;
struct RecordedCheck;

namespace GoodsCheckPrint {

// Writes the goods check to a PDF file; false when the file could not be written.
bool toPdf(const GoodsCheck &check, const QString &path);
// Shows the print preview dialog; the cashier prints from it.
void preview(const GoodsCheck &check, QWidget *parent);

// Where an issued goods check goes; the print preview when empty.
using Output = std::function<void(const GoodsCheck &)>;

// "ТОВАРНЫЙ ЧЕК" of a sale: issues the next number and hands the goods check to the output; a
// refusal or failure is shown instead.
void issueAndShow(QSqlDatabase db, const RecordedCheck &sale, QWidget *parent, const Output &output = {});

} // namespace GoodsCheckPrint
