#pragma once
// The message boxes as a Prompt, for tests that hand an engine the prompt a window would: every
// message and question goes through Messages, so the installed answerer and Messages::shown()
// see it as they see the windows' own boxes.
#include "ui/messages.h"
#include "boxprompt.h"

inline Prompt &boxPrompt()
{
    static MessageBoxPrompt prompt;
    return prompt;
}
