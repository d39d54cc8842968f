#include "catalog/ui/catalogui.h"

#include "catalog/ui/messageprompt.h"

#include <QDialog>

CatalogUiContext::CatalogUiContext(QWidget *owner, const CatalogUi &ui) : m_ui(ui), m_prompt(ui.prompt)
{
    if (!m_prompt) {
        m_own = std::make_unique<MessageBoxPrompt>(owner);
        m_prompt = m_own.get();
    }
}

CatalogUiContext::~CatalogUiContext() = default;

bool CatalogUiContext::report(const CatalogOutcome &outcome)
{
    m_prompt->show(outcome.message);
    return outcome.ok;
}

int CatalogUiContext::run(QDialog &dialog) { return m_ui.run ? m_ui.run(dialog) : dialog.exec(); }
