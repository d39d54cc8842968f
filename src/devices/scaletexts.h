#pragma once
// What the windows say about the scale: the field checks and the result of a connection
// attempt in "Подключить весы" and in the scales test of the settings dialog (each window has
// its own wording), and the messages of a weight reading at the till.
#include "devices/scaleconnection.h"

namespace ScaleTexts {

inline const QString NoConnection = QStringLiteral(" Нет связи");

// What an attempt shows: the result line of the window and, where there is one, an error box.
struct AttemptReport {
    QString result;
    QString box;
    bool operator==(const AttemptReport &) const = default;
};

// --- the window "Подключить весы" ---
QString connectFieldProblem(ScaleFieldProblem problem);
inline const QString Unsupported = QStringLiteral(
    " Указанный протокол обмена не поддерживается     \r\n этим релизом программы.     ");
// The report of a failed attempt (the window closes on success).
AttemptReport connectReport(const ScaleReading &reading);

// --- the scales test of the settings dialog ---
QString testFieldProblem(ScaleFieldProblem problem);
// Success: " Есть соединение. Вес 1.234 кг".
AttemptReport testReport(const ScaleReading &reading);

// The stored access password of the scale cannot be used.
inline const QString PasswordUnreadable = QStringLiteral(
    " Пароль весов в настройках не читается.     \r\n"
    " Укажите его заново в настройках (страница \"Оборудование\").     ");

} // namespace ScaleTexts
