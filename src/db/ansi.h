#pragma once
// The system's files outside the database (exchange files, options.sys) are text in the
// Windows Cyrillic code page. UTF-8 input is accepted as well when it is valid.
#include <QByteArray>
#include <QString>

namespace Ansi {

QString decode(const QByteArray &bytes);
// Characters the code page cannot hold become '?'.
QByteArray encode(const QString &text);
// True when the code page holds every character of the text (the database's character set is
// this code page: text that does not fit can be neither stored nor found).
bool fits(const QString &text);

} // namespace Ansi
