#include "settings/keybindingsview.h"

#include "core/settings.h"
#include "platform/alertpresenter.h"
#include "platform/hotkeyregistrar.h"
#include "settings/shortcutrecorder.h"
#include "settings/standinform.h"
#include "vocabulary/hotkeynames.h"
#include "vocabulary/strings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString nameOf(const HotKeyNames::Name &name)
{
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
    auto *form = new StandInForm(contentWidth);

    const QString activate = nameOf(HotKeyNames::activate);
    form->addSection(Strings::text("settings_show_clipboard_text"),
                     {recorderRow(activate, hotKeys, keys), StandInForm::hint(Strings::text("settings_show_clipboard_description"))},
                     true);

    m_quickPaste = StandInForm::settingCheckBox(settings, SettingsKeys::quickPaste, QString());
    m_quickPaste->setObjectName(QStringLiteral("QuickPasteToggle"));
    m_quickPaste->setAccessibleName(Strings::text("settings_enable_quick_paste_title"));
    form->addSection(Strings::text("settings_enable_quick_paste_title"),
                     {m_quickPaste, StandInForm::hint(Strings::text("settings_enable_quick_paste_description"), 350)});

    const char *titles[] = {"settings_quick_paste_item_1", "settings_quick_paste_item_2", "settings_quick_paste_item_3"};
    const QStringList quickPaste = quickPasteNames();
    for (qsizetype i = 0; i < quickPaste.size(); ++i)
        form->addSection(Strings::text(titles[i]), {recorderRow(quickPaste[i], hotKeys, keys)});

    m_restore = new QPushButton(Strings::text("restore_defaults_button"));
    m_restore->setObjectName(QStringLiteral("RestoreDefaultsButton"));
    m_restore->setAutoDefault(false);
    m_restore->setMinimumWidth(m_restore->sizeHint().width() + 24);
    m_restoreMessage = StandInForm::hint(QString());
    m_restoreMessage->setObjectName(QStringLiteral("RestoreDefaultsMessage"));
    m_restoreMessage->hide();
    form->addSection(QString(), {m_restore, m_restoreMessage});
    connect(m_restore, &QPushButton::clicked, this, &KeyBindingsView::confirmRestoreDefaults);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKeys::quickPaste.key())
            quickPasteChanged();
    });
    quickPasteChanged();
}

KeyBindingsView::~KeyBindingsView() = default;

// The recorder with the line under it that says why a chord was refused.
QWidget *KeyBindingsView::recorderRow(const QString &name, HotKeyRegistrar &hotKeys, const ShortcutKeyReader &keys)
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *recorder = new ShortcutRecorder(name, hotKeys, keys);
    recorder->setObjectName(name + QStringLiteral("Recorder"));
    QLabel *message = StandInForm::hint(QString());
    message->setObjectName(name + QStringLiteral("RecorderMessage"));
    message->hide();
    layout->addWidget(recorder, 0, Qt::AlignLeft);
    layout->addWidget(message);
    connect(recorder, &ShortcutRecorder::messageChanged, message, [message](const QString &text) {
        message->setText(text);
        message->setVisible(!text.isEmpty());
    });
    // Any recording makes an earlier restore report stale.
    connect(recorder, &ShortcutRecorder::recordingChanged, this, [this](bool recording) {
        if (recording)
            m_restoreMessage->hide();
    });
    m_recorders.insert(name, recorder);
    return row;
}

void KeyBindingsView::quickPasteChanged()
{
    const bool on = m_settings.get(SettingsKeys::quickPaste);
    for (const QString &name : quickPasteNames())
        m_recorders.value(name)->setEnabled(on);
    m_restore->setEnabled(on);
}

QString KeyBindingsView::restoreMessage() const
{
    return m_restoreMessage->isVisibleTo(this) ? m_restoreMessage->text() : QString();
}

void KeyBindingsView::confirmRestoreDefaults()
{
    AlertSpec alert;
    alert.messageText = Strings::text("restore_defaults_alert_title");
    alert.informativeText = Strings::text("restore_defaults_alert_msg");
    alert.buttons = {Strings::text("restore_string"), Strings::text("cancel_string")};
    alert.cancelButton = 1;
    if (m_alerts.runModal(alert) == AlertPresenter::firstButtonResponse)
        restoreDefaultShortcuts();
}

void KeyBindingsView::restoreDefaultShortcuts()
{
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
    m_restoreMessage->setVisible(!lines.isEmpty());
}
