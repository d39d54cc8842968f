#pragma once
// The system's files outside the database (exchange files, options.sys) are text in the
// Windows Cyrillic code page. UTF-8 input is accepted as well when it is valid.
#include <QByteArray>
#include <QString>

namespace Ansi {

QString decode(const QByteArray &bytes);
// Characters the code page cannot hold become '?'.
QByteArray encode(const QString &text);
// The first character of the text the code page (and so the database) cannot hold; -1 when
// it holds them all.
qsizetype firstForeign(const QString &text);

} // namespace Ansi
