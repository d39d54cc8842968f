#pragma once
// The small progress dialog of the ATOL exchange (fmProcessMovement): a caption, a label, the
// bar and "ОСТАНОВИТЬ". It stays on top and blocks the other windows while the run lasts.
// "ОСТАНОВИТЬ", or closing it by its window button, asks whether to stop; Yes makes the run stop
// before its next line or row.
#include "catalog/exchange/exchangeoutcome.h"
#include "catalog/ui/catalogui.h"
#include "catalog/ui/exchangeprogress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TfmProcessMovement : public QDialog, public ExchangeMonitor {
    Q_OBJECT
public:
    enum Mode { Load, Unload };
    TfmProcessMovement(Mode mode, QWidget *parent = nullptr, const CatalogUi &ui = {});

    // ExchangeMonitor
    bool progress(const ExchangeCounts &counts) override;
    void step(const QString &caption) override;

    bool stopRequested() const { return m_stop; }
    // "ОСТАНОВИТЬ": asks, and on Yes requests the stop.
    void askToStop();
    // The run is over: the dialog closes without a question.
    void finish();
    QPushButton *stopButton() const { return m_stopButton; }
    QLabel *label() const { return m_label; }
    QProgressBar *bar() const { return m_bar; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void setCaption(const QString &caption);

    CatalogUiContext m_ui;
    Mode m_mode;
    QString m_modeCaption;
    QLabel *m_caption;
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_stopButton;
    EventPace m_pace;
    bool m_stop = false;
    bool m_finished = false;
};
