#pragma once
// The scale indicator of the sales screen: shows whether the scale is connected (hints "Весы
// подключены" and "Весы НЕ подключены"); while it is not, a double click or its context menu
// "Подключить весы" asks for the connection window.
#include <QObject>

class QAction;
class QMenu;
class QWidget;
class ScaleConnection;

class ScaleIndicator : public QObject {
    Q_OBJECT
public:
    // Follows the scale's state on `view` (the indicator the screen lays out); the indicator
    // lives as long as the view.
    ScaleIndicator(QWidget *view, ScaleConnection &scale);

    bool isShownConnected() const { return m_connected; }
    // The context-menu entry "Подключить весы" (object name "PMScaleOn").
    QAction *connectAction() const { return m_connectAction; }

signals:
    // The cashier asked to connect the scale: open "Подключить весы".
    void connectRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(bool connected);
    void showMenu(const QPoint &pos);

    QWidget *m_view;
    QMenu *m_menu;
    QAction *m_connectAction;
    bool m_connected = false;
};
