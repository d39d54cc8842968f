#pragma once
// What every catalog window is handed besides its connection: the prompt through which it
// shows messages and asks (message boxes unless given), the way it runs the dialogs it opens
// (exec() unless given; a test runs them by script) and the way it asks for a file (the file
// dialog unless given).
#include "catalog/catalogprompt.h"

#include <functional>
#include <memory>

class GroupTreeModel;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QSqlDatabase;
class QTreeView;
class QWidget;

// A file to ask for: to read, or to write (then the dialog asks before overwriting and adds
// the default suffix). Filters are "name (*.ext);;...". Empty answer: cancelled.
struct FileChoice {
    QString title;
    QString filter;
    bool save = false;
    QString defaultSuffix;
};

struct CatalogUi {
    Prompt *prompt = nullptr;
    std::function<int(QDialog &)> run;
    std::function<QString(const FileChoice &)> chooseFile;
};

class CatalogUiContext {
public:
    CatalogUiContext(QWidget *owner, const CatalogUi &ui);
    ~CatalogUiContext();

    Prompt &prompt() { return *m_prompt; }
    // Shows an outcome's message, if any; returns whether it succeeded.
    bool report(const CatalogOutcome &outcome);
    int run(QDialog &dialog);
    // The file chosen, starting in the program's folder; empty when cancelled.
    QString chooseFile(const FileChoice &choice);
    // What the dialogs this window opens are handed.
    CatalogUi forChildren() const { return {m_prompt, m_ui.run, m_ui.chooseFile}; }

private:
    QWidget *m_owner;
    CatalogUi m_ui;
    std::unique_ptr<Prompt> m_own;
    Prompt *m_prompt;
};

// A tree of the groups to choose from (no drag and drop, no editing), its root expanded; the
// model is made for it and handed back.
QTreeView *groupTreeView(QSqlDatabase db, const QString &objectName, QWidget *parent, GroupTreeModel **model);
// Makes the node of the group current and brings it into view; nothing when there is none.
void showGroup(QTreeView *tree, const GroupTreeModel *model, int id);

// The row of a dialog's buttons: the confirming one (default, named "btnOk") and the one that
// closes the dialog without doing anything ("btnClose"), handed back in *close when asked for.
QHBoxLayout *dialogButtons(QDialog *dialog, const QString &okText, const QString &closeText, QPushButton **ok,
                           QPushButton **close = nullptr);
