#include "catalog/ui/catalogui.h"

#include "ui/messages.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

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

QHBoxLayout *dialogButtons(QDialog *dialog, const QString &okText, const QString &closeText, QPushButton **ok)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    *ok = new QPushButton(okText, dialog);
    (*ok)->setObjectName(QStringLiteral("btnOk"));
    (*ok)->setDefault(true);
    auto *close = new QPushButton(closeText, dialog);
    close->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(*ok);
    row->addWidget(close);
    return row;
}
