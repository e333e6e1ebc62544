/*
 * Tests the key bindings pane with an in-memory workspace, hot key registrar and alert presenter,
 * Qt's key reader and local key monitor, and settings kept in an ini file in a temporary folder.
 * Each test calls openPane, which builds the backend, settings and registrar from that file,
 * registers handlers that log fired names into m_fired, and shows the pane beside a line edit and
 * a Ctrl+Alt+1 window shortcut. Keys reach the window as native events built from a small US
 * keyboard table, so recordings see key positions. restart tears everything down and reopens from
 * a copy of the file, so what survives is only what reached disk. Shortcuts are compared in their
 * stored form, key code and hexadecimal modifier bits.
 */
#include "core/settings.h"
#include "core/systemappbridge.h"
#include "platform/memory/memoryhotkeyregistrar.h"
#include "platform/memory/memoryworkspace.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "platform/qt/qsettingsbackend.h"
#include "platform/qt/qtlocalkeymonitor.h"
#include "platform/qt/qtshortcutkeyreader.h"
#include "settings/keybindingsview.h"
#include "settings/shortcutrecorder.h"
#include "support/nativekeys.h"
#include "support/standinwindowmanagerkeys.h"
#include "vocabulary/strings.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using Shortcut = HotKeyRegistrar::Shortcut;

namespace {

const QString activate = QStringLiteral("activate");
const QString quickPaste1 = QStringLiteral("quickPaste1");
const QString quickPaste2 = QStringLiteral("quickPaste2");
const QString quickPaste3 = QStringLiteral("quickPaste3");

// A key of the US keyboard: Qt's key, the X key code, the text it types.
struct UsKey
{
    int key;
    quint32 scan;
    QString text;
};

UsKey usKey(const QString &name, bool shift)
{
    // Only these eleven names are known; F5 types no text, while Escape and Tab type their control
    // characters.
    const QHash<QString, UsKey> keys{
        {"v", {Qt::Key_V, NativeKeys::v, "v"}},       {"a", {Qt::Key_A, NativeKeys::a, "a"}},
        {"k", {Qt::Key_K, NativeKeys::k, "k"}},       {"e", {Qt::Key_E, NativeKeys::e, "e"}},
        {"x", {Qt::Key_X, NativeKeys::x, "x"}},       {"r", {Qt::Key_R, NativeKeys::r, "r"}},
        {"1", {Qt::Key_1, NativeKeys::one, "1"}},     {"comma", {Qt::Key_Comma, NativeKeys::comma, ","}},
        {"f5", {Qt::Key_F5, NativeKeys::f5, ""}},     {"escape", {Qt::Key_Escape, NativeKeys::escape, "\x1b"}},
        {"tab", {Qt::Key_Tab, NativeKeys::tab, "\t"}},
    };
    // A name missing from the table gives a default UsKey: key and scan 0, no text.
    UsKey key = keys.value(name);
    // Shift changes what the key types, not where it is.
    if (shift && name == u"1")
        key = {Qt::Key_Exclam, NativeKeys::one, "!"};
    else if (shift)
        key.text = key.text.toUpper();
    return key;
}

// "ctrl+alt+1" typed into a window, as xcb delivers it.
void typeChord(QWindow *window, const QString &chord)
{
    // The last part is the key and the rest are modifiers: "ctrl+alt+1" gives key "1" with Control
    // and Alt. Unknown modifier names are dropped without a word.
    QStringList parts = chord.split(u'+');
    const QString keyName = parts.takeLast();
    Qt::KeyboardModifiers modifiers;
    for (const QString &part : parts) {
        if (part == u"super")
            modifiers |= Qt::MetaModifier;
        else if (part == u"ctrl")
            modifiers |= Qt::ControlModifier;
        else if (part == u"alt")
            modifiers |= Qt::AltModifier;
        else if (part == u"shift")
            modifiers |= Qt::ShiftModifier;
    }
    // Shift is passed on so the text matches: shift+1 types "!" as Key_Exclam at the same
    // position, shift+v types "V".
    const UsKey key = usKey(keyName, modifiers.testFlag(Qt::ShiftModifier));
    NativeKeys::type(window, key.key, key.scan, modifiers, key.text);
}

QString storedForm(const std::optional<Shortcut> &shortcut)
{
    // Key code, then modifiers in hexadecimal, the form the data tables compare: Shortcut{9,
    // 0x120000} gives "9:0x120000", and no shortcut gives "none".
    return shortcut ? QStringLiteral("%1:0x%2").arg(shortcut->keyCode).arg(shortcut->modifiers, 0, 16)
                    : QStringLiteral("none");
}

} // namespace

// Each slot starts from an empty folder set up by init; cleanup destroys the pane before the
// objects it refers to.
class TestKeyBindingsView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordingRules_data();
    void recordingRules();
    void hotKeysComeBackOnEveryWayOut_data();
    void hotKeysComeBackOnEveryWayOut();
    void windowManagerKeysStepAsideWhileRecording();
    void quickPasteSwitchEnablesItsControlsLive();
    void restoreAfterConfirmation();
    void restoreCancelled();
    void restoreWithADefaultHeldByActivate();
    void shortcutsAndExplicitNoneAfterRestart();

private:
    void openPane();
    void restart();
    void startRecording(const QString &name);
    // The handle of the top-level window, where native key events are sent.
    QWindow *window() const { return m_window->windowHandle(); }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_ini;
    // Numbers the copies restart makes, so each restart reads a file no earlier backend has
    // opened.
    int m_restarts = 0;
    MemoryWorkspace m_workspace;
    // Built from m_workspace, which is declared above it and so constructed first.
    SystemAppBridge m_bridge{m_workspace};
    QtShortcutKeyReader m_keys;
    ScriptedAlertPresenter m_alerts;
    QtLocalKeyMonitor m_monitor;
    // Rebuilt by openPane and restart. The pane is constructed with references to the settings and
    // registrar, so the window always goes first when these are torn down.
    std::unique_ptr<QSettingsBackend> m_backend;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<MemoryHotKeyRegistrar> m_hotKeys;
    std::unique_ptr<QWidget> m_window; // the pane, a line edit beside it, a window shortcut
    // Owned by m_window through its layout, so it is only usable while m_window lives.
    KeyBindingsView *m_view = nullptr;
    // A focus target for ending a recording by moving focus away.
    QLineEdit *m_elsewhere = nullptr;
    // A Ctrl+Alt+1 shortcut of the window, which typing into a recording recorder must not
    // trigger.
    QAction *m_windowShortcut = nullptr;
    // The context object for the hot key handlers, alive for the whole test object.
    QObject m_context;
    QStringList m_fired; // hot-key names whose handlers ran
};

void TestKeyBindingsView::init()
{
    // A new folder per test, so settings written by one test never reach the next.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_ini = m_folder->filePath(QStringLiteral("settings.ini"));
    // A fresh presenter, so no scripted response or shown alert carries over; the restore tests
    // count alerts from zero.
    m_alerts = ScriptedAlertPresenter();
    m_fired.clear();
}

void TestKeyBindingsView::cleanup()
{
    // The window holds the pane, which refers to the registrar and settings, so it goes first; the
    // folder holding the ini file goes last.
    m_window.reset();
    m_hotKeys.reset();
    m_settings.reset();
    m_backend.reset();
    m_folder.reset();
}

void TestKeyBindingsView::openPane()
{
    // The old window goes first so no pane is left referring to settings and a registrar about to
    // be replaced; the backend itself is replaced and reads m_ini anew.
    m_window.reset();
    m_hotKeys.reset();
    m_settings.reset();
    m_backend = std::make_unique<QSettingsBackend>(m_ini);
    m_settings = std::make_unique<Settings>(*m_backend, m_bridge);
    m_hotKeys = std::make_unique<MemoryHotKeyRegistrar>(*m_backend);
    // Every name logs itself into m_fired when its handler runs on key up, so a test can tell
    // which handlers a trigger reached.
    for (const QString &name : {activate, quickPaste1, quickPaste2, quickPaste3})
        m_hotKeys->onKeyUp(name, &m_context, [this, name] { m_fired << name; });

    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_view = new KeyBindingsView(*m_settings, *m_hotKeys, m_keys, m_alerts);
    layout->addWidget(m_view);
    layout->addWidget(m_elsewhere = new QLineEdit);
    m_windowShortcut = new QAction(m_window.get());
    m_windowShortcut->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+1")));
    m_window->addAction(m_windowShortcut);
    m_window->show();
    // Native keys are sent to this window's handle, so it must be active before any typing.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Read afresh from disk, as after a restart: a copy under a new name.
void TestKeyBindingsView::restart()
{
    m_window.reset();
    m_hotKeys.reset();
    m_settings.reset();
    m_backend.reset();
    // Copies are numbered from 1, as settings-1.ini, settings-2.ini, and so on; since the file is
    // new, the new backend reads only what reached disk.
    const QString copy = m_folder->filePath(QStringLiteral("settings-%1.ini").arg(++m_restarts));
    QVERIFY(QFile::copy(m_ini, copy));
    m_ini = copy;
    openPane();
}

void TestKeyBindingsView::startRecording(const QString &name)
{
    ShortcutRecorder *recorder = m_view->recorder(name);
    // A click near the left edge, at half height, starts recording. The checks that follow are the
    // state every recording test builds on: recording, focused, and the registrar's hot keys
    // suspended.
    QTest::mouseClick(recorder, Qt::LeftButton, {}, QPoint(10, recorder->height() / 2));
    QVERIFY(recorder->isRecording());
    QVERIFY(recorder->hasFocus());
    QVERIFY(m_hotKeys->isSuspended());
}

// What typing into a recording recorder does. Keys are native events: a
// recorder reads the key's position, which QTest's events do not carry.
void TestKeyBindingsView::recordingRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("typed");    // chords, or "super alone"
    QTest::addColumn<QString>("storedAfter");  // the name's shortcut after, "none" for none
    QTest::addColumn<QString>("message");      // the refusal, "" when taken
    QTest::addColumn<bool>("stillRecording");

    // The expected messages are built from the strings table, with the holder's title and the
    // chord's description as arguments.
    const QString needsModifier = Strings::text("shortcut_refused_needs_modifier");
    const auto heldBy = [](const QString &holder, const QString &keys) {
        return Strings::text("shortcut_refused_held_by_name").arg(ShortcutRecorder::titleOf(holder), keys);
    };

    // Together the rows give the modifier bits: Ctrl alone is 0x40000, Ctrl+Shift 0x60000,
    // Ctrl+Alt 0xc0000, Super+Shift 0x120000 and Super+Alt 0x180000. So Shift is 0x20000, Alt
    // 0x80000 and Super 0x100000. Key 1 stores 18 whether or not Shift is held.
    QTest::newRow("Super+Shift+V") << activate << QStringList{"super+shift+v"} << "9:0x120000" << "" << false;
    QTest::newRow("Super+Alt+K") << activate << QStringList{"super+alt+k"} << "40:0x180000" << "" << false;
    QTest::newRow("Ctrl+Alt+1") << quickPaste1 << QStringList{"ctrl+alt+1"} << "18:0xc0000" << "" << false;
    QTest::newRow("Ctrl+Shift+1 is its position") << quickPaste1 << QStringList{"ctrl+shift+1"} << "18:0x60000" << ""
                                                  << false;
    QTest::newRow("Ctrl+comma") << activate << QStringList{"ctrl+comma"} << "43:0x40000" << "" << false;
    QTest::newRow("Ctrl+Tab") << activate << QStringList{"ctrl+tab"} << "48:0x40000" << "" << false;
    // A refused chord keeps the old shortcut (activate keeps 9:0x120000, quickPaste2 keeps
    // 14:0x120000), and the recording still ends.
    QTest::newRow("plain a") << activate << QStringList{"a"} << "9:0x120000" << needsModifier << false;
    QTest::newRow("Shift+V") << quickPaste2 << QStringList{"shift+v"} << "14:0x120000" << needsModifier << false;
    // F5 is taken without any modifier, stored as 96:0x0.
    QTest::newRow("F5 alone") << quickPaste3 << QStringList{"f5"} << "96:0x0" << "" << false;
    // Super pressed and released alone records nothing, and the recorder keeps recording.
    QTest::newRow("Super alone") << activate << QStringList{"super alone"} << "9:0x120000" << "" << true;
    // Recording ends with the first chord, so the Ctrl+Alt+E typed after it changes nothing.
    QTest::newRow("a second chord") << activate << QStringList{"super+alt+k", "ctrl+alt+e"} << "40:0x180000" << ""
                                    << false;
    // Escape cancels: quickPaste1 keeps its default 7:0x120000, with no message.
    QTest::newRow("Escape alone") << quickPaste1 << QStringList{"escape"} << "7:0x120000" << "" << false;
    // quickPaste1 cannot take Super+Shift+V while activate holds it, and the message names the
    // holder by its title.
    QTest::newRow("held by activate") << quickPaste1 << QStringList{"super+shift+v"} << "7:0x120000"
                                      << heldBy(activate, "Super+Shift+V") << false;
    // quickPaste3 is switched off in this row and still holds Super+Shift+R.
    QTest::newRow("held by a name that is off") << activate << QStringList{"super+shift+r"} << "9:0x120000"
                                                << heldBy(quickPaste3, "Super+Shift+R") << false;
}

void TestKeyBindingsView::recordingRules()
{
    QFETCH(QString, name);
    QFETCH(QStringList, typed);
    QFETCH(QString, storedAfter);
    QFETCH(QString, message);
    QFETCH(bool, stillRecording);

    openPane();
    // Quick paste off for the activate rows: its names hold their shortcuts all the same.
    const bool quickPasteOn = name != activate;
    // The setting and the registrar are both set, so in each row the three quick paste names are
    // on or off in both.
    m_settings->set(SettingsKeys::quickPaste, quickPasteOn);
    for (const QString &other : {quickPaste1, quickPaste2, quickPaste3})
        m_hotKeys->setEnabled(other, quickPasteOn);
    // Counts window manager hides and settings openings, which are checked below to stay at zero.
    // It is given no window, plus the recorder's isRecordingIn check.
    StandInWindowManagerKeys windowManager(m_monitor, nullptr, &ShortcutRecorder::isRecordingIn);
    QSignalSpy shortcutActions(m_windowShortcut, &QAction::triggered);
    ShortcutRecorder *recorder = m_view->recorder(name);
    startRecording(name);
    // Recording starts with the prompt text in place of the shortcut.
    QCOMPARE(recorder->text(), Strings::text("shortcut_recorder_prompt"));
    // Suspended: pressing the current shortcut runs nothing while recording.
    QCOMPARE(m_hotKeys->trigger(Shortcut{9, 0x120000}), 0);

    for (const QString &chord : std::as_const(typed)) {
        // Super alone is sent as a raw press and release of the left Super key, since typeChord
        // always types a key; while Super is held the recorder shows "Super+".
        if (chord == u"super alone") {
            NativeKeys::send(window(), NativeKeys::press(Qt::Key_Super_L, {}, NativeKeys::superLeft));
            QCOMPARE(recorder->text(), QStringLiteral("Super+"));
            NativeKeys::send(window(), NativeKeys::release(Qt::Key_Super_L, Qt::MetaModifier, NativeKeys::superLeft));
        } else {
            typeChord(window(), chord);
        }
    }

    QCOMPARE(storedForm(m_hotKeys->shortcut(name)), storedAfter);
    QCOMPARE(recorder->message(), message);
    QCOMPARE(recorder->isRecording(), stillRecording);
    // Recording and suspension move together: the hot keys stay suspended exactly while the
    // recorder records.
    QCOMPARE(m_hotKeys->isSuspended(), stillRecording);
    // Even after a refusal or a cancel, the recorder keeps focus.
    QVERIFY(recorder->hasFocus());
    // No window shortcut, window manager key or hot key acted on what was typed.
    QCOMPARE(shortcutActions.size(), 0);
    QCOMPARE(windowManager.hides + windowManager.settingsOpened, 0);
    QVERIFY(m_fired.isEmpty());
    // Once stopped, the recorder shows the registrar's description of what is stored, whether the
    // chord was taken or refused. A recording still in progress shows the prompt again after Super
    // is released.
    if (!stillRecording)
        QCOMPARE(recorder->text(), m_hotKeys->describe(*m_hotKeys->shortcut(name)));
    else
        QCOMPARE(recorder->text(), Strings::text("shortcut_recorder_prompt"));
}

// However a recording ends, the hot keys come back, once.
void TestKeyBindingsView::hotKeysComeBackOnEveryWayOut_data()
{
    QTest::addColumn<QString>("way");
    // One row per way a recording can end, each carried out below.
    for (const char *way : {"chord", "escape", "focus elsewhere", "window hidden", "disabled", "destroyed", "clear button"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

void TestKeyBindingsView::hotKeysComeBackOnEveryWayOut()
{
    QFETCH(QString, way);
    openPane();
    m_settings->set(SettingsKeys::quickPaste, true);
    // The spy is made before recording starts, so it sees both the start and the end.
    QSignalSpy recording(m_view->recorder(quickPaste1), &ShortcutRecorder::recordingChanged);
    startRecording(quickPaste1);
    // While quickPaste1 records, even its own hot key runs nothing.
    QCOMPARE(m_hotKeys->trigger(quickPaste1), 0);

    if (way == u"chord")
        typeChord(window(), QStringLiteral("ctrl+alt+e"));
    else if (way == u"escape")
        typeChord(window(), QStringLiteral("escape"));
    else if (way == u"focus elsewhere")
        m_elsewhere->setFocus(Qt::TabFocusReason);
    else if (way == u"window hidden")
        m_window->hide();
    else if (way == u"disabled")
        m_settings->set(SettingsKeys::quickPaste, false);
    else if (way == u"destroyed")
        m_window.reset();
    else if (way == u"clear button")
        m_view->recorder(quickPaste1)->findChild<QToolButton *>()->click();

    QVERIFY(!m_hotKeys->isSuspended());
    // The hot keys coming back means activate's handler runs again, once.
    QCOMPARE(m_hotKeys->trigger(activate), 1);
    // With the window gone, m_view and its recorder no longer exist, so only the registrar is
    // checked. Otherwise, exactly two changes, start and end, show that the recording ended once.
    if (way != u"destroyed") {
        QCOMPARE(recording.size(), 2);
        QVERIFY(!m_view->recorder(quickPaste1)->isRecording());
    }
}

// The window manager's Escape and Ctrl+comma reach a recording recorder: Escape
// cancels and hides nothing, Ctrl+comma is recorded and opens nothing. Otherwise
// they act as before.
void TestKeyBindingsView::windowManagerKeysStepAsideWhileRecording()
{
    openPane();
    // A shown window that the window manager's Escape would hide.
    QWidget history;
    history.show();
    StandInWindowManagerKeys windowManager(m_monitor, &history, &ShortcutRecorder::isRecordingIn);

    startRecording(activate);
    typeChord(window(), QStringLiteral("escape"));
    // Escape while recording only ends the recording: history stays shown and no hide is counted.
    QVERIFY(!m_view->recorder(activate)->isRecording());
    QVERIFY(history.isVisible());
    QCOMPARE(windowManager.hides, 0);

    startRecording(activate);
    typeChord(window(), QStringLiteral("ctrl+comma"));
    // Ctrl+comma becomes activate's shortcut: key 43 with Ctrl.
    QCOMPARE(storedForm(m_hotKeys->shortcut(activate)), QStringLiteral("43:0x40000"));
    QCOMPARE(windowManager.settingsOpened, 0);

    // Focused but not recording, the recorder leaves them to the window manager.
    QVERIFY(m_view->recorder(activate)->hasFocus());
    typeChord(window(), QStringLiteral("ctrl+comma"));
    QCOMPARE(windowManager.settingsOpened, 1);
    typeChord(window(), QStringLiteral("escape"));
    // Now both keys act, once each, and the stored Ctrl+comma is unchanged.
    QCOMPARE(windowManager.hides, 1);
    QVERIFY(!history.isVisible());
    QCOMPARE(storedForm(m_hotKeys->shortcut(activate)), QStringLiteral("43:0x40000"));
}

void TestKeyBindingsView::quickPasteSwitchEnablesItsControlsLive()
{
    openPane();
    // The three quick paste recorders and the restore button follow the switch; activate's
    // recorder and the switch itself stay enabled.
    const auto quickPasteControls = [this] {
        return QList<QWidget *>{m_view->recorder(quickPaste1), m_view->recorder(quickPaste2),
                                m_view->recorder(quickPaste3), m_view->restoreButton()};
    };
    // Quick paste starts off in a new settings file.
    QVERIFY(!m_view->quickPasteSwitch()->isChecked());
    for (QWidget *control : quickPasteControls())
        QVERIFY(!control->isEnabled());
    QVERIFY(m_view->recorder(activate)->isEnabled());
    QVERIFY(m_view->quickPasteSwitch()->isEnabled());

    // A disabled recorder takes no input.
    QTest::mouseClick(m_view->recorder(quickPaste1), Qt::LeftButton);
    QVERIFY(!m_view->recorder(quickPaste1)->isRecording());
    QVERIFY(!m_hotKeys->isSuspended());

    m_view->quickPasteSwitch()->click();
    // The switch writes the setting, and the controls follow at once.
    QCOMPARE(m_settings->get(SettingsKeys::quickPaste), true);
    for (QWidget *control : quickPasteControls())
        QVERIFY(control->isEnabled());

    // Changed elsewhere, followed here.
    m_settings->set(SettingsKeys::quickPaste, false);
    QVERIFY(!m_view->quickPasteSwitch()->isChecked());
    for (QWidget *control : quickPasteControls())
        QVERIFY(!control->isEnabled());
    QVERIFY(m_view->recorder(activate)->isEnabled());
}

void TestKeyBindingsView::restoreAfterConfirmation()
{
    openPane();
    m_settings->set(SettingsKeys::quickPaste, true);
    // Gives every name a shortcut other than its default, each taken without a message.
    for (const auto &[name, chord] : {std::pair{activate, "super+alt+k"}, std::pair{quickPaste1, "ctrl+alt+1"},
                                      std::pair{quickPaste2, "ctrl+alt+e"}, std::pair{quickPaste3, "f5"}}) {
        startRecording(name);
        typeChord(window(), QString::fromLatin1(chord));
        QVERIFY(m_view->recorder(name)->message().isEmpty());
    }
    // The first button is Restore, so this answer confirms.
    m_alerts.scriptResponse(AlertPresenter::firstButtonResponse);
    m_view->restoreButton()->click();

    QCOMPARE(m_alerts.shownAlerts().size(), 1);
    const AlertSpec &alert = m_alerts.shownAlerts().first();
    QCOMPARE(alert.messageText, Strings::text("restore_defaults_alert_title"));
    QCOMPARE(alert.informativeText, Strings::text("restore_defaults_alert_msg"));
    QCOMPARE(alert.buttons, (QStringList{Strings::text("restore_string"), Strings::text("cancel_string")}));
    // A single alert, with Cancel at index 1 as its cancel button.
    QCOMPARE(alert.cancelButton, 1);

    // activate keeps the Super+Alt+K recorded above; only the three quick paste names return to
    // their defaults, Super+Shift+X, Super+Shift+E (key 14) and Super+Shift+R.
    QCOMPARE(storedForm(m_hotKeys->shortcut(activate)), QStringLiteral("40:0x180000"));
    QCOMPARE(storedForm(m_hotKeys->shortcut(quickPaste1)), QStringLiteral("7:0x120000"));
    QCOMPARE(storedForm(m_hotKeys->shortcut(quickPaste2)), QStringLiteral("14:0x120000"));
    QCOMPARE(storedForm(m_hotKeys->shortcut(quickPaste3)), QStringLiteral("15:0x120000"));
    QCOMPARE(m_view->recorder(quickPaste1)->text(), QStringLiteral("Super+Shift+X"));
    // No name was blocked, so the pane shows no restore message.
    QVERIFY(m_view->restoreMessage().isEmpty());

    // Restoring what is already the default changes nothing visible.
    m_alerts.scriptResponse(AlertPresenter::firstButtonResponse);
    m_view->restoreButton()->click();
    QCOMPARE(m_view->recorder(quickPaste3)->text(), QStringLiteral("Super+Shift+R"));
    QVERIFY(m_view->restoreMessage().isEmpty());
}

void TestKeyBindingsView::restoreCancelled()
{
    openPane();
    m_settings->set(SettingsKeys::quickPaste, true);
    startRecording(quickPaste2);
    typeChord(window(), QStringLiteral("ctrl+alt+e"));
    m_view->restoreButton()->click(); // the script is empty: the alert answers its cancel button
    QCOMPARE(m_alerts.shownAlerts().size(), 1);
    // quickPaste2 keeps Ctrl+Alt+E, stored as 14:0xc0000: the same key as its default 14:0x120000,
    // with other modifiers.
    QCOMPARE(storedForm(m_hotKeys->shortcut(quickPaste2)), QStringLiteral("14:0xc0000"));
}

// activate holds quickPaste1's default: quickPaste1 keeps its shortcut (no two
// names on one key), the others are restored, and the pane says why.
void TestKeyBindingsView::restoreWithADefaultHeldByActivate()
{
    openPane();
    m_settings->set(SettingsKeys::quickPaste, true);
    // quickPaste1 moves off its default Super+Shift+X so that activate can take it, and
    // quickPaste2 moves so there is something to restore.
    startRecording(quickPaste1);
    typeChord(window(), QStringLiteral("ctrl+alt+1"));
    startRecording(quickPaste2);
    typeChord(window(), QStringLiteral("ctrl+alt+e"));
    startRecording(activate);
    typeChord(window(), QStringLiteral("super+shift+x"));
    QCOMPARE(storedForm(m_hotKeys->shortcut(activate)), QStringLiteral("7:0x120000"));

    m_alerts.scriptResponse(AlertPresenter::firstButtonResponse);
    m_view->restoreButton()->click();
    // After restore, activate still holds 7:0x120000, so quickPaste1 stays on Ctrl+Alt+1 while
    // quickPaste2 is restored. The message names the blocked name, its holder and the keys.
    QCOMPARE(storedForm(m_hotKeys->shortcut(activate)), QStringLiteral("7:0x120000"));
    QCOMPARE(storedForm(m_hotKeys->shortcut(quickPaste1)), QStringLiteral("18:0xc0000"));
    QCOMPARE(storedForm(m_hotKeys->shortcut(quickPaste2)), QStringLiteral("14:0x120000"));
    QCOMPARE(m_view->restoreMessage(),
             Strings::text("key_bindings_restore_blocked")
                 .arg(ShortcutRecorder::titleOf(quickPaste1), ShortcutRecorder::titleOf(activate),
                      QStringLiteral("Super+Shift+X")));
    // Super+Shift+X reaches only activate's handler.
    QCOMPARE(m_hotKeys->trigger(Shortcut{7, 0x120000}), 1);
    QCOMPARE(m_fired, QStringList{activate});
}

void TestKeyBindingsView::shortcutsAndExplicitNoneAfterRestart()
{
    openPane();
    m_settings->set(SettingsKeys::quickPaste, true);
    startRecording(quickPaste2);
    // quickPaste2 takes Super+Alt+K, to see a recorded shortcut come back after restart.
    typeChord(window(), QStringLiteral("super+alt+k"));
    QToolButton *clear = m_view->recorder(activate)->findChild<QToolButton *>();
    QVERIFY(clear->isVisible());
    // Clearing stores an explicit none: the recorder shows the none text and hides its clear
    // button.
    clear->click();
    QCOMPARE(m_view->recorder(activate)->text(), Strings::text("shortcut_recorder_none"));
    QVERIFY(!clear->isVisible());

    restart();
    // After restart, activate is still none rather than falling back to its default 9:0x120000.
    QCOMPARE(m_hotKeys->shortcut(activate), std::nullopt);
    QCOMPARE(m_view->recorder(activate)->text(), Strings::text("shortcut_recorder_none"));
    QCOMPARE(storedForm(m_hotKeys->shortcut(quickPaste2)), QStringLiteral("40:0x180000"));
    QCOMPARE(m_view->recorder(quickPaste2)->text(), QStringLiteral("Super+Alt+K"));
    // None holds nothing: its old combination runs nothing, and is free to record.
    QVERIFY(!m_hotKeys->isLive(activate));
    QCOMPARE(m_hotKeys->trigger(Shortcut{9, 0x120000}), 0);
    // quickPaste1 can record only if the quick paste setting also came back on from the file,
    // since a disabled recorder takes no input. It takes Super+Shift+V, freed by activate's none.
    startRecording(quickPaste1);
    typeChord(window(), QStringLiteral("super+shift+v"));
    QCOMPARE(storedForm(m_hotKeys->shortcut(quickPaste1)), QStringLiteral("9:0x120000"));
}

QTEST_MAIN(TestKeyBindingsView)
#include "tst_keybindingsview.moc"
