#pragma once
// What a window under test is handed instead of message boxes and modal loops: a recording
// prompt, and a script that runs each dialog the window opens (closed at once without one).
#include "catalog/ui/catalogui.h"
#include "recordingprompt.h"

#include <QDialog>
#include <functional>

struct ScriptedUi {
    RecordingPrompt prompt;
    std::function<int(QDialog &)> script;

    CatalogUi ui()
    {
        return {&prompt, [this](QDialog &d) { return script ? script(d) : int(QDialog::Rejected); }};
    }
    // Before each test: nothing recorded, questions answered Yes, no script.
    void reset()
    {
        prompt.clear();
        prompt.defaultAnswer = true;
        script = nullptr;
    }
};
