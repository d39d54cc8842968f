#pragma once
// Printing of an HTML document (the count sheet, the goods check) through Qt's print support:
// a preview with its own print button, the printer dialog, or a PDF file.
#include <QString>

class QPrinter;
class QWidget;

namespace HtmlPrint {

// Lays the document out on the printer's pages and prints it.
void render(const QString &html, QPrinter &printer);
// Writes the document as a PDF file (A4); false when the file cannot be written.
bool toPdf(const QString &html, const QString &path);
// The preview window, modal.
void preview(const QString &html, QWidget *parent);
// The printer dialog, then the print.
void print(const QString &html, QWidget *parent);
// Asks for a file name, then writes the PDF.
void savePdf(const QString &html, QWidget *parent);
// The menu of the three under the given button.
void offer(const QString &html, QWidget *button, QWidget *parent);

} // namespace HtmlPrint
