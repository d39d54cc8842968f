#pragma once
// The one way the system talks to the cashier in a message box: empty caption, an icon,
// questions with Yes/No and No preselected. Tests install an answerer and read what was shown,
// so no modal loop is ever needed under test.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Messages {

enum class Kind { Error, Warning, Information, Question };

struct Shown {
    Kind kind;
    QString text;
    bool yesPreselected = false; // a question whose preselected answer is Yes
};

// The answer a question preselects (Enter takes it). No for whatever destroys or ends
// something; Yes only where the question leads somewhere safe.
enum class Preselect { No, Yes };

// Error box (refusals).
void error(const QString &text, QWidget *parent = nullptr);
// Warning box (limits).
void warning(const QString &text, QWidget *parent = nullptr);
// Information box.
void info(const QString &text, QWidget *parent = nullptr);
// Question with Yes/No, No preselected unless told; true when the answer is Yes.
bool ask(const QString &text, QWidget *parent = nullptr, Preselect preselect = Preselect::No);

// Tests: every box goes to the answerer instead of the screen; its result answers questions.
using Answerer = std::function<bool(Kind, const QString &)>;
void setAnswerer(Answerer answerer);
void clearAnswerer();
// Everything shown since the last clearShown(), in order (recorded with or without an answerer).
const QList<Shown> &shown();
QString lastText();
void clearShown();

} // namespace Messages
