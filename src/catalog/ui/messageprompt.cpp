/*
 * Implements the prompt with message boxes parented to m_parent. Plain messages go to the
 * application's Messages helpers. The OK/Cancel, Yes/No/Cancel and captioned Yes/No questions
 * build a QMessageBox with Russian button texts, and the negative button is the default.
 */
#include "catalog/ui/messageprompt.h"

#include "app/messages.h"

#include <QMessageBox>
#include <QPushButton>

void MessageBoxPrompt::show(MessageKind kind, const QString &text)
{
    switch (kind) {
    case MessageKind::Error: Messages::error(text, m_parent); break;
    case MessageKind::Warning: Messages::warning(text, m_parent); break;
    case MessageKind::Information:
    // A Question kind passed to show() is shown as information, since show() does not ask
    // anything.
    case MessageKind::Question: Messages::info(text, m_parent); break;
    }
}

// The second argument is ignored.
bool MessageBoxPrompt::ask(const QString &text, bool) { return Messages::ask(text, m_parent); }

namespace {

int question(QWidget *parent, const QString &caption, const QString &text, QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton preselected)
{
    QMessageBox box(QMessageBox::Question, caption, text, buttons, parent);
    // The preselected button is the default, so Enter gives the cancelling answer.
    box.setDefaultButton(preselected);
    const QList<QPair<QMessageBox::StandardButton, QString>> labels = {
        {QMessageBox::Yes, QStringLiteral("Да")}, {QMessageBox::No, QStringLiteral("Нет")},
        {QMessageBox::Cancel, QStringLiteral("Отмена")}, {QMessageBox::Ok, QStringLiteral("OK")}};
    // button() returns null for buttons not in the set, and those are skipped.
    for (const auto &[button, label] : labels)
        if (QAbstractButton *b = box.button(button))
            b->setText(label);
    return box.exec();
}

} // namespace

bool MessageBoxPrompt::askOkCancel(const QString &text)
{
    return question(m_parent, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

bool MessageBoxPrompt::askYesNoCancel(const QString &text)
{
    // "Нет" and "Отмена" both give false.
    return question(m_parent, QString(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Yes;
}

bool MessageBoxPrompt::askWithCaption(const QString &caption, const QString &text)
{
    return question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
