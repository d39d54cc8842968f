#pragma once
// How the catalog's engines report. They ask through the common Prompt, whose OK/Cancel and
// Yes/No/Cancel questions the goods editor and the group operations use, and the country list
// its Yes/No question with a caption of its own; a window shows those buttons, a test answers
// them like any other question.
#include "db/prompt.h"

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
