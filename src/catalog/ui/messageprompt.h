#pragma once
// The catalog windows' prompt: message boxes with an empty caption (the message-box service),
// and the two questions with other buttons (OK/Cancel, Yes/No/Cancel) and the one with a
// caption of its own.
#include "catalog/catalogprompt.h"

class QWidget;

class MessageBoxPrompt : public CatalogPrompt {
public:
    explicit MessageBoxPrompt(QWidget *parent) : m_parent(parent) {}

    void show(MessageKind kind, const QString &text) override;
    bool ask(const QString &text, bool yesByDefault = false) override;
    bool askOkCancel(const QString &text) override;
    bool askYesNoCancel(const QString &text) override;
    bool askWithCaption(const QString &caption, const QString &text) override;

private:
    QWidget *m_parent;
};
