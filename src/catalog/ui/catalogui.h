#pragma once
// What every catalog window is handed besides its connection: the prompt through which it
// shows messages and asks (message boxes unless given) and the way it runs the dialogs it
// opens (exec() unless given; a test runs them by script).
#include "catalog/catalogprompt.h"

#include <functional>
#include <memory>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

struct CatalogUi {
    Prompt *prompt = nullptr;
    std::function<int(QDialog &)> run;
};

class CatalogUiContext {
public:
    CatalogUiContext(QWidget *owner, const CatalogUi &ui);
    ~CatalogUiContext();

    Prompt &prompt() { return *m_prompt; }
    // Shows an outcome's message, if any; returns whether it succeeded.
    bool report(const CatalogOutcome &outcome);
    int run(QDialog &dialog);
    // What the dialogs this window opens are handed.
    CatalogUi forChildren() const { return {m_prompt, m_ui.run}; }

private:
    CatalogUi m_ui;
    std::unique_ptr<Prompt> m_own;
    Prompt *m_prompt;
};

// The row of a dialog's buttons: the confirming one (default, named "btnOk") and the one that
// closes the dialog without doing anything ("btnClose").
QHBoxLayout *dialogButtons(QDialog *dialog, const QString &okText, const QString &closeText, QPushButton **ok);
