#pragma once
// How an engine speaks to the person at the till while it works, without knowing about windows.
//
// An engine that refuses answers with an outcome carrying its message text; the window that ran
// it shows the text. A question in the middle of a sequence (print again? go on without the
// check?) goes through a Prompt that the caller hands in: a window passes one that shows a
// message box, a test passes one that answers from a script and records what was said.
#include <QString>

enum class MessageKind { Error, Warning, Information, Question };

// A message to show: its icon and its text. An empty text shows nothing.
struct Message {
    MessageKind kind = MessageKind::Information;
    QString text;

    bool isEmpty() const { return text.isEmpty(); }
    bool operator==(const Message &) const = default;

    static Message error(const QString &text) { return {MessageKind::Error, text}; }
    static Message warning(const QString &text) { return {MessageKind::Warning, text}; }
    static Message info(const QString &text) { return {MessageKind::Information, text}; }
};

class Prompt {
public:
    virtual ~Prompt() = default;

    // Shows a message and returns once it was acknowledged.
    virtual void show(MessageKind kind, const QString &text) = 0;
    // A Yes/No question; "Нет" is preselected unless yesByDefault. True when the answer is Yes.
    virtual bool ask(const QString &text, bool yesByDefault = false) = 0;
    // Questions with other buttons. A prompt that has no such buttons asks Yes/No instead.
    // OK/Cancel, Cancel preselected; true for OK.
    virtual bool askOkCancel(const QString &text) { return ask(text); }
    // Yes/No/Cancel, Cancel preselected; true only for Yes.
    virtual bool askYesNoCancel(const QString &text) { return ask(text); }
    // Yes/No with a caption of its own; No preselected.
    virtual bool askWithCaption(const QString &caption, const QString &text)
    {
        Q_UNUSED(caption);
        return ask(text);
    }

    // A message under a caption of its own.
    virtual void showWithCaption(MessageKind kind, const QString &caption, const QString &text)
    {
        Q_UNUSED(caption);
        show(kind, text);
    }

    void show(const Message &message)
    {
        if (!message.isEmpty())
            show(message.kind, message.text);
    }
    void error(const QString &text) { show(MessageKind::Error, text); }
    void warning(const QString &text) { show(MessageKind::Warning, text); }
    void info(const QString &text) { show(MessageKind::Information, text); }
};
