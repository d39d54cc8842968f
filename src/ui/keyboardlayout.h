#pragma once
// The active keyboard layout as the sales screen needs it: English (US) or Russian. The platform
// does not tell a widget which layout produced a key, so the default source infers it from the
// text of the keys themselves; tests (and a platform layer, where one exists) set it directly.
#include <QString>

class QKeyEvent;

class KeyboardLayout {
public:
    static constexpr int English = 1033;
    static constexpr int Russian = 1049;

    virtual ~KeyboardLayout() = default;
    // Called at every key-down, before current() is read for that key.
    virtual void observe(const QKeyEvent &event) = 0;
    virtual int current() const = 0;
};

// A Cyrillic letter means Russian, a Latin letter English; other keys keep what was known.
class InferredKeyboardLayout : public KeyboardLayout {
public:
    void observe(const QKeyEvent &event) override;
    void observeText(const QString &text);
    int current() const override { return m_current; }

private:
    int m_current = English;
};

// A layout fixed by whoever owns it.
class FixedKeyboardLayout : public KeyboardLayout {
public:
    explicit FixedKeyboardLayout(int id = English) : m_current(id) {}
    void set(int id) { m_current = id; }
    void observe(const QKeyEvent &) override {}
    int current() const override { return m_current; }

private:
    int m_current;
};
