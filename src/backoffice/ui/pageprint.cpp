#include "backoffice/ui/pageprint.h"

#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace PagePrint {

bool toPdf(const QString &path, const QString &title, int resolution, const SetUp &setUp, const Paint &paint)
{
    QPdfWriter writer(path);
    writer.setResolution(resolution);
    writer.setCreator(QStringLiteral("Тирел-А"));
    writer.setTitle(title);
    setUp(writer);
    return paint(writer);
}

void preview(const QString &title, QWidget *parent, const SetUp &setUp, const Paint &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *target) { paint(*target); });
    dialog.exec();
}

} // namespace PagePrint
