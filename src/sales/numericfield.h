#pragma once
// The typing rule of the small keypad fields (discount dialog, payment amounts): a field of at
// most `maxLength` characters with at most `decimals` digits after the point.
#include <QString>

// The field text after the character `typed`; a comma counts as a point, anything that is
// neither a digit nor a point leaves the text as it was.
QString typeIntoNumericField(const QString &text, QChar typed, int maxLength, int decimals);
