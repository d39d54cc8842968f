#pragma once
// The one way the system talks to the cashier in a message box: empty caption, an icon,
// questions with Yes/No and No preselected. Tests install an answerer and read what was shown,
// so no modal loop is ever needed under test.
#include "db/prompt.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Messages {

using Kind = MessageKind;

struct Shown {
    Kind kind;
    QString text;
    bool yesPreselected = false; // a question whose preselected answer is Yes
};

// Error box (refusals).
void error(const QString &text, QWidget *parent = nullptr);
// Warning box (limits).
void warning(const QString &text, QWidget *parent = nullptr);
// Information box.
void info(const QString &text, QWidget *parent = nullptr);
// Question with Yes/No, No preselected unless yesByDefault; true when the answer is Yes.
bool ask(const QString &text, QWidget *parent = nullptr, bool yesByDefault = false);
// Question with OK/Cancel, Cancel preselected; true for OK.
bool askOkCancel(const QString &text, QWidget *parent = nullptr);
// Question with Yes/No/Cancel, Cancel preselected; true only for Yes.
bool askYesNoCancel(const QString &text, QWidget *parent = nullptr);
// Question with Yes/No under a caption of its own, No preselected; true when the answer is Yes.
bool askWithCaption(const QString &caption, const QString &text, QWidget *parent = nullptr);
// Error, warning or information box under a caption of its own.
void showWithCaption(Kind kind, const QString &caption, const QString &text, QWidget *parent = nullptr);

// Tests: every box goes to the answerer instead of the screen; its result answers questions
// (true: Yes or OK).
using Answerer = std::function<bool(Kind, const QString &)>;
void setAnswerer(Answerer answerer);
void clearAnswerer();
// Everything shown since the last clearShown(), in order (recorded with or without an answerer).
const QList<Shown> &shown();
QString lastText();
void clearShown();

} // namespace Messages

// The message boxes as the Prompt a window hands to an engine: each message and question goes
// through Messages, so an installed answerer sees it too.
class MessageBoxPrompt : public Prompt {
public:
    explicit MessageBoxPrompt(QWidget *parent = nullptr) : m_parent(parent) {}

    using Prompt::show;
    void show(MessageKind kind, const QString &text) override;
    bool ask(const QString &text, bool yesByDefault = false) override;
    bool askOkCancel(const QString &text) override;
    bool askYesNoCancel(const QString &text) override;
    bool askWithCaption(const QString &caption, const QString &text) override;
    void showWithCaption(MessageKind kind, const QString &caption, const QString &text) override;

private:
    QWidget *m_parent;
};
