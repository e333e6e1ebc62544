#pragma once

#include "platform/hotkeyregistrar.h"

#include <QString>
#include <QWidget>
#include <optional>

class QToolButton;
class QWindow;
class ShortcutKeyReader;

// Shows a hot-key name's shortcut and records a new one.
//
// A click (or Space or Return while focused) starts a recording; the first key
// that is not a modifier ends it: the chord is stored when the registrar takes it,
// otherwise the old shortcut stays and message() says why. Modifiers held so far
// show while recording. Escape alone, losing the focus (also when the window
// deactivates), hiding, disabling and destruction cancel. The clear button
// stores an explicit none.
//
// While it records, every hot key is suspended (pressing the current shortcut
// records it instead of acting), on X11 it holds the keyboard (so chords that
// other programs grab reach it too), window shortcuts do not fire (it takes
// ShortcutOverride), Tab is recorded rather than moving the focus, and the
// window manager's own keys must step aside: see isRecordingIn.
class ShortcutRecorder : public QWidget
{
    Q_OBJECT
public:
    ShortcutRecorder(const QString &name, HotKeyRegistrar &hotKeys, const ShortcutKeyReader &keys,
                     QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    const QString &name() const { return m_name; }
    bool isRecording() const { return m_recording; }
    // What the field shows: the shortcut, the word for none, the prompt, or the
    // modifiers held so far.
    QString text() const;
    // Why the last chord was refused; empty after a recording that was taken.
    const QString &message() const { return m_message; }

    void startRecording();
    void cancelRecording();
    // Stores the explicit none.
    void clear();
    // Shows the name's shortcut as the registrar has it now (after a reset elsewhere).
    void refresh();

    // The title the Key Bindings pane gives a hot-key name ("Show Clipboard").
    static QString titleOf(const QString &name);

    // Whether a recorder is recording the keys typed into this window.
    //
    // The window manager's key handler sees every key at the window, before the
    // focus widget, and swallows Escape (hide) and Ctrl+comma (settings). While
    // this is true for the receiving window it must let both pass, so that Escape
    // cancels the recording and Ctrl+comma can be recorded.
    static bool isRecordingIn(const QWindow *window);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void recordingChanged(bool recording);
    void messageChanged(const QString &message);
    // A new shortcut (or none) was stored.
    void shortcutChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void finish(const HotKeyRegistrar::Shortcut &shortcut);
    void stopRecording();
    void store(std::optional<HotKeyRegistrar::Shortcut> shortcut);
    void setMessage(const QString &message);
    void updateClearButton();

    QString m_name;
    HotKeyRegistrar &m_hotKeys;
    const ShortcutKeyReader &m_keys;
    QToolButton *m_clear;
    bool m_recording = false;
    bool m_suspended = false;
    bool m_grabbed = false;
    uint32_t m_heldModifiers = 0;
    QString m_message;
};
