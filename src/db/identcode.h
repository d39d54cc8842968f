#pragma once
// The key of a marking code in the register of sold codes.
#include <QString>

// The group separator of GS1 codes (character 29). A keyboard-emulating scanner never sends it:
// the parser puts it back where the layout has one.
inline constexpr QChar GroupSeparator = QChar(0x1d);

// The identification code of a full code: the first 21 characters of a 29-character code,
// everything before the first group separator of a longer one, a code of 28 characters or
// fewer whole.
inline QString IdentCodeOf(const QString &fullCode)
{
    if (fullCode.size() == 29)
        return fullCode.left(21);
    if (fullCode.size() <= 28)
        return fullCode;
    return fullCode.left(fullCode.indexOf(GroupSeparator));
}
