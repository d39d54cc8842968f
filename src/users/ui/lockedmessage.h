#pragma once
// The notice over a locked workplace: borderless, on top, never keeping the focus, so that
// scans keep reaching the main window beneath it.
#include <QWidget>

class QLabel;
class QTimer;

class TfmLockedMessage : public QWidget {
    Q_OBJECT
public:
    static const QString RussianText; // "РАБОЧЕЕ МЕСТО ЗАБЛОКИРОВАНО"
    static const QString EnglishText; // "WORKPLACE LOCKED"

    // `owner` is the main window: the notice stays centred on it and hands the focus back to it.
    explicit TfmLockedMessage(QWidget *owner);

    QString text() const;

public slots:
    // The 3-second alternation; the first tick shows the Russian text.
    void tick();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showText(bool russian);

    QWidget *m_owner;
    QLabel *m_label;
    QTimer *m_timer;
    bool m_russianNext = true;
};
