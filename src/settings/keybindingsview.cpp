/*
 * Builds the key-bindings pane: one recorder for the activate shortcut, one for each quick-paste
 * name, the quick-paste toggle and a restore button. Each recorder is kept in m_recorders under
 * its name. quickPasteChanged enables the quick-paste recorders and the restore button from the
 * setting, and runs at start and on every change of that key. Restoring asks in a modal alert,
 * resets the quick-paste shortcuts through the registrar, refreshes every recorder, and lists
 * under the button any name that could not get its default.
 */
#include "settings/keybindingsview.h"

#include "core/settings.h"
#include "platform/alertpresenter.h"
#include "platform/hotkeyregistrar.h"
#include "settings/shortcutrecorder.h"
#include "settings/hintlabel.h"
#include "settings/settingcheckbox.h"
#include "settings/settingscontainer.h"
#include "vocabulary/hotkeynames.h"
#include "vocabulary/strings.h"

#include <QCheckBox>

#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString nameOf(const HotKeyNames::Name &name)
{
    // The names are Latin-1 C strings, and they also serve as registrar keys and as prefixes of
    // object names.
    return QString::fromLatin1(name.name);
}

QStringList quickPasteNames()
{
    QStringList names;
    for (const HotKeyNames::Name &name : HotKeyNames::quickPasteNames)
        names << nameOf(name);
    return names;
}

} // namespace

KeyBindingsView::KeyBindingsView(Settings &settings, HotKeyRegistrar &hotKeys, const ShortcutKeyReader &keys,
                                 AlertPresenter &alerts, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_hotKeys(hotKeys)
    , m_alerts(alerts)
{
    setObjectName(QStringLiteral("KeyBindingsView"));
    auto *form = new SettingsContainer(contentWidth);
    // All the hints on this pane are plain text, shown exactly as written.
    const auto hint = [](const char *key) { return new HintLabel(Strings::text(key), HintLabel::Format::plain); };

    const QString activate = nameOf(HotKeyNames::activate);
    form->addSection({Strings::text("settings_show_clipboard_text"),
                      recorderRows(activate, keys) << hint("settings_show_clipboard_description"), true});

    m_quickPaste = new SettingCheckBox(settings, SettingsKeys::quickPaste, QString());
    m_quickPaste->setObjectName(QStringLiteral("QuickPasteToggle"));
    // The checkbox has no text of its own, since its title is the section's, so the section title
    // is set as its accessible name.
    m_quickPaste->setAccessibleName(SettingsContainer::accessibleTitle(Strings::text("settings_enable_quick_paste_title")));
    HintLabel *quickPasteHint = hint("settings_enable_quick_paste_description");
    quickPasteHint->setMaximumWidth(350);
    form->addSection({Strings::text("settings_enable_quick_paste_title"), {m_quickPaste, quickPasteHint}});

    // The titles pair with the quick-paste names by position, first with first.
    const char *titles[] = {"settings_quick_paste_item_1", "settings_quick_paste_item_2", "settings_quick_paste_item_3"};
    const QStringList quickPaste = quickPasteNames();
    for (qsizetype i = 0; i < quickPaste.size(); ++i)
        form->addSection({Strings::text(titles[i]), recorderRows(quickPaste[i], keys)});

    m_restore = new QPushButton(Strings::text("restore_defaults_button"));
    m_restore->setObjectName(QStringLiteral("RestoreDefaultsButton"));
    m_restore->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_restore->setAutoDefault(false);
    // Empty and hidden until a restore has something to report.
    m_restoreMessage = new HintLabel(QString(), HintLabel::Format::plain);
    m_restoreMessage->setObjectName(QStringLiteral("RestoreDefaultsMessage"));
    m_restoreMessage->hide();
    form->addSection({QString(), {m_restore, m_restoreMessage}});
    connect(m_restore, &QPushButton::clicked, this, &KeyBindingsView::confirmRestoreDefaults);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKeys::quickPaste.key())
            quickPasteChanged();
    });
    // Applied once at construction, because the signal only reports later changes.
    quickPasteChanged();
}

KeyBindingsView::~KeyBindingsView() = default;

// The recorder, and under it the line that says why a chord was refused (shown
// only then). Two rows, so the section title stays level with the recorder.
QList<QWidget *> KeyBindingsView::recorderRows(const QString &name, const ShortcutKeyReader &keys)
{
    // The recorder registers chords through m_hotKeys under this name and reads keys through
    // `keys`.
    auto *recorder = new ShortcutRecorder(name, m_hotKeys, keys);
    recorder->setObjectName(name + QStringLiteral("Recorder"));
    auto *message = new HintLabel(QString(), HintLabel::Format::plain);
    message->setObjectName(name + QStringLiteral("RecorderMessage"));
    message->hide();
    connect(recorder, &ShortcutRecorder::messageChanged, message, [message](const QString &text) {
        message->setText(text);
        // An empty message hides the line, so it takes no room until a chord is refused.
        message->setVisible(!text.isEmpty());
    });
    // Any recording makes an earlier restore report stale.
    connect(recorder, &ShortcutRecorder::recordingChanged, this, [this](bool recording) {
        if (recording)
            m_restoreMessage->hide();
    });
    // Kept by name so quickPasteChanged and the restore can reach each recorder later; a repeated
    // name replaces the earlier entry.
    m_recorders.insert(name, recorder);
    return {recorder, message};
}

void KeyBindingsView::quickPasteChanged()
{
    const bool on = m_settings.get(SettingsKeys::quickPaste);
    for (const QString &name : quickPasteNames())
        m_recorders.value(name)->setEnabled(on);
    // With quick paste off, restoring its shortcuts is disabled together with their recorders.
    m_restore->setEnabled(on);
}

QString KeyBindingsView::restoreMessage() const
{
    // isVisibleTo asks about this pane, not the screen, so the message is reported even while the
    // pane is hidden.
    return m_restoreMessage->isVisibleTo(this) ? m_restoreMessage->text() : QString();
}

void KeyBindingsView::confirmRestoreDefaults()
{
    AlertSpec alert;
    alert.messageText = Strings::text("restore_defaults_alert_title");
    alert.informativeText = Strings::text("restore_defaults_alert_msg");
    alert.buttons = {Strings::text("restore_string"), Strings::text("cancel_string")};
    // Button 1, Cancel, answers Escape; only the first button, Restore, resets anything.
    alert.cancelButton = 1;
    if (m_alerts.runModal(alert) == AlertPresenter::firstButtonResponse)
        restoreDefaultShortcuts();
}

void KeyBindingsView::restoreDefaultShortcuts()
{
    // The reset returns every name whose default is held by another name.
    const QList<HotKeyRegistrar::Blocked> blocked = m_hotKeys.reset(quickPasteNames());
    for (ShortcutRecorder *recorder : std::as_const(m_recorders))
        recorder->refresh();
    QStringList lines;
    for (const HotKeyRegistrar::Blocked &b : blocked) {
        // The holder has the blocked name's default.
        const std::optional<HotKeyRegistrar::Shortcut> held = m_hotKeys.shortcut(b.holder);
        const QString keys = held ? m_hotKeys.describe(*held) : QString();
        lines << Strings::text("key_bindings_restore_blocked")
                     .arg(ShortcutRecorder::titleOf(b.name), ShortcutRecorder::titleOf(b.holder), keys);
    }
    m_restoreMessage->setText(lines.join(u'\n'));
    // One line per blocked name; when there is none the message stays hidden.
    m_restoreMessage->setVisible(!lines.isEmpty());
}
