/*
 * Runs one register check of a unit's marking code with this window shown over it. The static
 * check builds a FiscalStorageCheck engine and a window bound to it, then runs the engine
 * synchronously. While it runs, the window follows the engine's stageChanged signal, and its gauge
 * cycles on a timer. Escape and the stop button end only the wait. The window refuses to close
 * while the engine is running, and its final message goes through the prompt once run returns.
 */
#include "marking/ui/codevalidationwindow.h"

#include "app/messages.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The gauge takes the values 0 to 20 and then wraps, one step every 100 ms, so one sweep lasts 21
// ticks, about 2.1 s.
constexpr int gaugeSteps = 20;
constexpr int gaugeStepMs = 100;
} // namespace

TfmCodeValidationProcess::TfmCodeValidationProcess(FiscalStorageCheck &check, QWidget *parent)
    : QDialog(parent), m_check(check)
{
    setWindowTitle(QStringLiteral("Проверка КМ"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Without a close button the window can still get a close event, and closeEvent ignores it
    // while the check runs.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setContextMenuPolicy(Qt::NoContextMenu);

    gauge = new QProgressBar(this);
    gauge->setRange(0, gaugeSteps);
    gauge->setTextVisible(false);
    lblText = new QLabel(this);
    lblText->setAlignment(Qt::AlignCenter);
    lblText->setMinimumWidth(260);
    btnStop = new QPushButton(QStringLiteral("ОСТАНОВИТЬ"), this);
    btnStop->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gauge);
    layout->addWidget(lblText);
    layout->addWidget(btnStop, 0, Qt::AlignCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_progress.setInterval(gaugeStepMs);
    connect(&m_progress, &QTimer::timeout, this, &TfmCodeValidationProcess::step);
    connect(btnStop, &QPushButton::clicked, &check, &FiscalStorageCheck::stop);
    connect(&check, &FiscalStorageCheck::stageChanged, this, &TfmCodeValidationProcess::showStage);
}

void TfmCodeValidationProcess::showStage(FiscalStorageCheck::Stage stage)
{
    switch (stage) {
    // Idle stops the gauge and hides the window, and returns before the shared show() below.
    case FiscalStorageCheck::Stage::Idle:
        m_progress.stop();
        hide();
        return;
    case FiscalStorageCheck::Stage::Starting:
        gauge->setValue(0);
        lblText->setText(FiscalStorageTexts::startingLabel());
        // During Starting the stop button is disabled, and reject() checks for the Waiting stage
        // as well.
        btnStop->setEnabled(false);
        break;
    case FiscalStorageCheck::Stage::Waiting:
        lblText->setText(FiscalStorageTexts::waitingLabel());
        btnStop->setEnabled(true);
        break;
    }
    // The timer is started only when it is idle, so moving from Starting to Waiting does not
    // restart the gauge's tick.
    if (!m_progress.isActive())
        m_progress.start();
    show();
}

void TfmCodeValidationProcess::step()
{
    gauge->setValue(gauge->value() >= gaugeSteps ? 0 : gauge->value() + 1);
}

void TfmCodeValidationProcess::reject()
{
    // QDialog::reject is never called, so Escape can stop the wait but cannot close the window.
    if (btnStop->isEnabled() && m_check.stage() == FiscalStorageCheck::Stage::Waiting)
        m_check.stop();
}

void TfmCodeValidationProcess::closeEvent(QCloseEvent *event)
{
    if (m_check.isRunning())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

FiscalStorageOutcome TfmCodeValidationProcess::check(FiscalDriver &driver, Prompt &prompt,
                                                     const FiscalStorageUnit &unit, QWidget *owner)
{
    FiscalStorageCheck engine(driver, prompt);
    // The window is connected to the engine before run, so every stage signal from that run
    // reaches it.
    TfmCodeValidationProcess window(engine, owner);
    const FiscalStorageOutcome outcome = engine.run(unit);
    prompt.show(outcome.message);
    return outcome;
}

FiscalStorageOutcome TfmCodeValidationProcess::check(FiscalDriver &driver, const FiscalStorageUnit &unit,
                                                     QWidget *owner)
{
    MessageBoxPrompt prompt(owner);
    return check(driver, prompt, unit, owner);
}
