#pragma once
// How the catalog's engines report and ask. Besides the Yes/No question of every window, the
// goods editor asks one question with OK/Cancel buttons and the group operations one with
// Yes/No/Cancel; a window shows those buttons, a test answers them like any other question.
#include "db/prompt.h"

class CatalogPrompt : public Prompt {
public:
    // OK/Cancel, Cancel preselected; true for OK.
    virtual bool askOkCancel(const QString &text) { return ask(text); }
    // Yes/No/Cancel, Cancel preselected; true only for Yes.
    virtual bool askYesNoCancel(const QString &text) { return ask(text); }
    // Yes/No with a caption of its own (the country list asks "Удалить?"); No preselected.
    virtual bool askWithCaption(const QString &caption, const QString &text)
    {
        Q_UNUSED(caption);
        return ask(text);
    }
};

// What a catalog operation came to: done, or refused / failed with the message to show.
struct CatalogOutcome {
    bool ok = true;
    Message message;

    static CatalogOutcome done() { return {}; }
    static CatalogOutcome failed(const QString &text) { return {false, Message::error(text)}; }
    static CatalogOutcome refused(const Message &message) { return {false, message}; }
    // Nothing was done because the person said No: no message.
    static CatalogOutcome declined() { return {false, {}}; }
};
