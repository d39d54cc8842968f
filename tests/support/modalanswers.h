#pragma once
// The one way tests answer the modal windows a command opens: a function of the test is handed
// each window that is the active modal one, checked every 20 ms while the function is set,
// whatever runs the window (a button, an action, a scan, a call of the test). The function is
// never entered again while it runs (a nested event loop of the window it answers does not call
// it twice); a window it opens itself is answered once it has returned, so such a window is
// opened with QTimer::singleShot. Message boxes go to the answerer of Messages instead.
#include <QTimer>
#include <functional>

class QWidget;

class ModalAnswers {
public:
    using Answer = std::function<void(QWidget *modal)>;

    ModalAnswers();
    // From now on; none: modal windows are left alone.
    void set(Answer answer);
    void clear() { set(nullptr); }

private:
    QTimer m_timer;
    Answer m_answer;
    bool m_answering = false;
};
