#pragma once
// What the back office's printouts share: a PDF file written by a painting function, and the
// preview window from which the same pages go to a printer.
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace PagePrint {

// Sets the page size and margins of a device.
using SetUp = std::function<void(QPagedPaintDevice &)>;
// Paints every page on a device that was set up; false when it could not.
using Paint = std::function<bool(QPagedPaintDevice &)>;

// The pages written to a PDF file at the resolution (dots per inch); false when the file cannot
// be written.
bool toPdf(const QString &path, const QString &title, int resolution, const SetUp &setUp, const Paint &paint);
// The preview window, modal; its print button sends the pages to a printer.
void preview(const QString &title, QWidget *parent, const SetUp &setUp, const Paint &paint);

} // namespace PagePrint
