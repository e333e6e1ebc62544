#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class AlertPresenter;
class HintLabel;
class HotKeyRegistrar;
class QCheckBox;
class QPushButton;
class Settings;
class ShortcutKeyReader;
class ShortcutRecorder;

// The Key Bindings pane: the shortcut that shows the history, the quick-paste
// switch, the three quick-paste shortcuts and the restore button. The three
// quick-paste recorders and the restore button are enabled while quick paste is
// on, following the setting as it changes. Restoring asks first, then resets the
// quick-paste names in one step; a name whose default another name holds keeps
// its shortcut and the pane says which.
class KeyBindingsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 480;

    KeyBindingsView(Settings &settings, HotKeyRegistrar &hotKeys, const ShortcutKeyReader &keys, AlertPresenter &alerts,
                    QWidget *parent = nullptr);
    ~KeyBindingsView() override;

    ShortcutRecorder *recorder(const QString &name) const { return m_recorders.value(name); }
    QCheckBox *quickPasteSwitch() const { return m_quickPaste; }
    QPushButton *restoreButton() const { return m_restore; }
    // What the pane says after a restore that left names as they were; empty otherwise.
    QString restoreMessage() const;

    // Asks for confirmation, then restores.
    void confirmRestoreDefaults();
    // Puts quickPaste1 to quickPaste3 back to their defaults, in one step.
    void restoreDefaultShortcuts();

private:
    QList<QWidget *> recorderRows(const QString &name, const ShortcutKeyReader &keys);
    void quickPasteChanged();

    Settings &m_settings;
    HotKeyRegistrar &m_hotKeys;
    AlertPresenter &m_alerts;
    QHash<QString, ShortcutRecorder *> m_recorders;
    QCheckBox *m_quickPaste = nullptr;
    QPushButton *m_restore = nullptr;
    HintLabel *m_restoreMessage = nullptr;
};
