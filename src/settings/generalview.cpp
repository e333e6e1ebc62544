/*
 * Builds the General pane from a bundle of collaborators: sound, startup, updates, paste
 * formatting, history size and clearing, and where a paste goes. Most controls bind straight to a
 * settings key. The update toggles instead write through the updater and cache its two flags, and
 * the launch-at-login switch goes through the login item and is refreshed whenever the pane is
 * shown. Clearing history first asks in a modal alert that cannot stack, then reports success
 * through a notification or failure through a second alert.
 */
#include "settings/generalview.h"

#include "core/notifications.h"
#include "core/settings.h"
#include "history/clipboardviewmodel.h"
#include "platform/alertpresenter.h"
#include "platform/loginitem.h"
#include "platform/updater.h"
#include "platform/workspace.h"
#include "settings/hintlabel.h"
#include "settings/settingbinding.h"
#include "settings/settingcheckbox.h"
#include "settings/settingcombobox.h"
#include "settings/settingslider.h"
#include "settings/wrappingcheckbox.h"
#include "ui/launchatlogintoggle.h"
#include "vocabulary/strings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Width caps, in pixels, for the volume slider, the history-size picker and the paste-target
// hints.
constexpr int volumeMaximumWidth = 220;
constexpr int historySizeMaximumWidth = 200;
constexpr int pasteHintMaximumWidth = 380;

QWidget *plainHint(const char *key)
{
    return new HintLabel(Strings::text(key), HintLabel::Format::plain);
}

// A control with no text of its own is named by its section's title.
template <typename W>
W *namedBy(W *widget, const char *titleKey)
{
    widget->setAccessibleName(SettingsContainer::accessibleTitle(Strings::text(titleKey)));
    return widget;
}

} // namespace

// The two update flags are read from the updater once, here, and after that the toggle handlers
// keep them in step.
GeneralView::GeneralView(const Collaborators &collaborators, QWidget *parent)
    : SettingsContainer(contentWidth, parent)
    , m_settings(collaborators.settings)
    , m_updater(collaborators.updater)
    , m_loginItem(collaborators.loginItem)
    , m_alerts(collaborators.alerts)
    , m_history(collaborators.history)
    , m_notifications(collaborators.notifications)
    , m_workspace(collaborators.workspace)
    , m_automaticallyChecksForUpdates(collaborators.updater.automaticallyChecksForUpdates())
    , m_automaticallyDownloadsUpdates(collaborators.updater.automaticallyDownloadsUpdates())
{
    using namespace SettingsKeys;

    // The sound toggle has no text of its own, so it takes the section title as its accessible
    // name.
    addSection({Strings::text("sound_effects_title"),
                {namedBy(new SettingCheckBox(m_settings, soundEffectsEnabled, QString()), "sound_effects_title")}});
    addSection({Strings::text("sound_effects_volume_title"), {makeVolumeSlider()}, true});
    addSection({Strings::text("settings_startup_title"), {makeLoginToggle()}});
    // This untitled section binds the getting-started message toggle to the firstLaunch key, with
    // its hint below it.
    addSection({QString(),
                {new SettingCheckBox(m_settings, firstLaunch, Strings::text("settings_toggle_getting_started_message")),
                 plainHint("settings_toggle_getting_started_hint")}});
    addSection({Strings::text("settings_update_title"), makeUpdateToggles(), true});

    auto *plainPaste = new SettingCheckBox(m_settings, alwaysPasteWithoutFormatting,
                                           Strings::text("settings_paste_without_formatting_description"));
    plainPaste->setObjectName(QStringLiteral("PasteWithoutFormattingToggle"));
    addSection({Strings::text("settings_general_clipboard_title"),
                {plainPaste, markdownHint("settings_paste_without_formatting_message")}});
    addSection({Strings::text("settings_clipboard_size_title"), makeHistoryRows(), true});
    addSection({Strings::text("clipboard_on_paste_title"), makePasteTargetRows()});
}

QWidget *GeneralView::makeVolumeSlider()
{
    using namespace SettingsKeys;
    // 0.45 shows at 45; a hand-edited 7 shows at the right end and stays stored.
    auto *slider = new SettingSlider(
        volumeMinimum, volumeMaximum, m_settings, soundVolume.key(),
        [this] {
            const float volume = m_settings.get(soundVolume);
            return std::clamp(int(std::lround(volume * 100.0f)), volumeMinimum, volumeMaximum);
        },
        [this](int position) { m_settings.set(soundVolume, float(position) / 100.0f); });
    slider->setObjectName(QStringLiteral("SoundVolumeSlider"));
    slider->setMaximumWidth(volumeMaximumWidth);
    // A page step moves the slider 10 positions, which changes the stored volume by 0.1.
    slider->setPageStep(10);
    namedBy(slider, "sound_effects_volume_title");
    // Disabled while sounds are off; the volume itself is kept for when they come back.
    SettingBinding::follow(m_settings, soundEffectsEnabled.key(), slider,
                           [this, slider] { slider->setEnabled(m_settings.get(soundEffectsEnabled)); });
    return slider;
}

QWidget *GeneralView::makeLoginToggle()
{
    // The toggle is kept in a member so that showEvent can refresh it from the login item.
    m_loginToggle = new WrappingCheckBox(Strings::text("settings_launch_at_login_description"));
    m_loginToggle->setObjectName(QStringLiteral("LaunchAtLoginToggle"));
    // The same switch as the Getting Started startup page's: a change that failed snaps back.
    LaunchAtLoginToggle::bind(m_loginToggle, m_loginItem);
    return m_loginToggle;
}

QList<QWidget *> GeneralView::makeUpdateToggles()
{
    auto *checks = new WrappingCheckBox(Strings::text("settings_updates_check_automatically_toggle"));
    checks->setObjectName(QStringLiteral("AutomaticChecksToggle"));
    // Each toggle starts from the flag cached in the constructor, not from the settings store.
    checks->setChecked(m_automaticallyChecksForUpdates);
    connect(checks, &QCheckBox::toggled, this, &GeneralView::onAutomaticChecksChanged);

    auto *downloads = new WrappingCheckBox(Strings::text("settings_updates_download_automatically_toggle"));
    downloads->setObjectName(QStringLiteral("AutomaticDownloadsToggle"));
    downloads->setChecked(m_automaticallyDownloadsUpdates);
    connect(downloads, &QCheckBox::toggled, this, &GeneralView::onAutomaticDownloadsChanged);
    return {checks, downloads};
}

// The cached flag and the updater's setting change together on each toggle.
void GeneralView::onAutomaticChecksChanged(bool on)
{
    m_automaticallyChecksForUpdates = on;
    m_updater.setAutomaticallyChecksForUpdates(on);
}

void GeneralView::onAutomaticDownloadsChanged(bool on)
{
    m_automaticallyDownloadsUpdates = on;
    m_updater.setAutomaticallyDownloadsUpdates(on);
}

// The five labels must follow the order of historySizes, because the picker's index maps straight
// into that array.
QList<QWidget *> GeneralView::makeHistoryRows()
{
    using namespace SettingsKeys;
    QStringList choices;
    for (const char *key : {"number_10_string", "number_50_string", "number_200_string", "number_500_string",
                            "number_1000_string"})
        choices << Strings::text(key);
    // A size that is none of the five (a hand-edited 100) shows blank and stays stored.
    auto *size = new SettingComboBox(
        choices, &m_settings, historySize.key(),
        [this] {
            const int stored = m_settings.get(historySize);
            const auto *at = std::find(std::begin(historySizes), std::end(historySizes), stored);
            // The index is the distance from the start of historySizes; a size that is not found
            // gives -1.
            return at == std::end(historySizes) ? -1 : int(at - std::begin(historySizes));
        },
        [this](int index) { m_settings.set(historySize, historySizes[index]); });
    size->setObjectName(QStringLiteral("HistorySizePicker"));
    size->setMaximumWidth(historySizeMaximumWidth);
    namedBy(size, "settings_clipboard_size_title");

    auto *persist = new SettingCheckBox(m_settings, persistHistory, Strings::text("settings_persist_history_title"));
    persist->setObjectName(QStringLiteral("PersistHistoryToggle"));

    auto *clear = new QPushButton(Strings::text("settings_clipboard_clear_history_button"));
    clear->setObjectName(QStringLiteral("ClearHistoryButton"));
    // A fixed size policy keeps the button at its natural size instead of stretching across the
    // row.
    clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With auto-default off, the button does not become a default button when it gets focus.
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &GeneralView::requestClearHistory);
    // The button is stored before colourClearButton runs, because that function reads
    // m_clearButton.
    m_clearButton = clear;
    colourClearButton();

    return {size,
            plainHint("settings_clipboard_size_description"),
            persist,
            plainHint("settings_persist_history_description"),
            clear,
            markdownHint("settings_clipboard_clear_history_hint")};
}

QList<QWidget *> GeneralView::makePasteTargetRows()
{
    using namespace SettingsKeys;
    // Two radio buttons in one exclusive group stand for the single boolean pasteToApp: true for
    // the app, false for the clipboard.
    auto *toApp = new QRadioButton(Strings::text("clipboard_on_paste_to_app_title"));
    toApp->setObjectName(QStringLiteral("PasteToAppRadio"));
    auto *toClipboard = new QRadioButton(Strings::text("clipboard_on_paste_to_clipboard_title"));
    toClipboard->setObjectName(QStringLiteral("PasteToClipboardRadio"));
    auto *group = new QButtonGroup(this);
    group->addButton(toApp);
    group->addButton(toClipboard);

    // When the binding fires, the matching button is checked with both buttons' signals blocked,
    // so showing the stored value does not write it back through the toggled handlers.
    SettingBinding::follow(m_settings, pasteToApp.key(), toApp, [this, toApp, toClipboard] {
        const QSignalBlocker blockApp(toApp);
        const QSignalBlocker blockClipboard(toClipboard);
        (m_settings.get(pasteToApp) ? toApp : toClipboard)->setChecked(true);
    });
    // Only the button that becomes checked writes; clicking the checked one changes nothing.
    connect(toApp, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_settings.set(pasteToApp, true);
    });
    connect(toClipboard, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_settings.set(pasteToApp, false);
    });

    // The hints start where the buttons' texts do.
    const int indent = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, toApp)
                       + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, toApp);
    // Each button is followed by its hint, giving button, hint, button, hint.
    QList<QWidget *> rows;
    for (const auto &[button, hintKey] : {std::pair<QRadioButton *, const char *>{toApp, "clipboard_on_paste_to_app_hint"},
                                          {toClipboard, "clipboard_on_paste_to_clipboard_hint"}}) {
        QWidget *hint = plainHint(hintKey);
        hint->setContentsMargins(indent, 0, 0, 0);
        hint->setMaximumWidth(pasteHintMaximumWidth);
        rows << button << hint;
    }
    // The second choice sits a little closer to the hint above it.
    SettingsContainer::setSpacingBefore(toClipboard, SettingsContainer::rowSpacing - 4);
    return rows;
}

// Builds a hint from the workspace instead of the plain format; it is used for the
// paste-formatting hint and the clear-history hint.
QWidget *GeneralView::markdownHint(const char *key)
{
    return new HintLabel(Strings::text(key), m_workspace);
}

void GeneralView::requestClearHistory()
{
    // m_showAlert stops a second alert from opening while the first one's modal run is still
    // going, for example when a repeated click arrives during it.
    if (m_showAlert)
        return;
    m_showAlert = true;
    // Cancel is the safe answer: Escape, Return and closing the alert give it.
    const int response = m_alerts.runModal({Strings::text("settings_clipboard_clear_history_alert_title"),
                                            Strings::text("settings_clipboard_clear_history_alert_message"),
                                            {Strings::text("clear_string"), Strings::text("cancel_string")},
                                            1});
    m_showAlert = false;
    // Only the first button, Clear, goes on to delete; any other response does nothing.
    if (response == AlertPresenter::firstButtonResponse)
        clearHistory();
}

void GeneralView::clearHistory()
{
    // deleteAllItems returns a Status that tests true on success, and its error() text fills the
    // failure message.
    const Status cleared = m_history.deleteAllItems();
    if (cleared) {
        // Success is announced through the notifications object's signal, and no alert is shown.
        emit m_notifications.historyCleared();
        return;
    }
    m_alerts.runModal({Strings::text("settings_clipboard_clear_history_failed_title"),
                       Strings::text("settings_clipboard_clear_history_failed_message").arg(cleared.error()),
                       {Strings::text("ok_button")},
                       0});
}

void GeneralView::showEvent(QShowEvent *event)
{
    // The entry may have been changed by another program while the window was closed.
    LaunchAtLoginToggle::showState(m_loginToggle, m_loginItem.isEnabled());
    SettingsContainer::showEvent(event);
}

void GeneralView::changeEvent(QEvent *event)
{
    // The base class handles the event first, and only a palette change, such as a switch of
    // colour scheme, recolours the button.
    SettingsContainer::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourClearButton();
}

void GeneralView::colourClearButton()
{
    // A destructive action reads in red, a lighter one on a dark window.
    QPalette palette = m_clearButton->palette();
    // A window lightness below 0.5 counts as dark, so a near-black window with lightness 0.12 gets
    // the lighter red.
    const bool dark = this->palette().color(QPalette::Window).lightnessF() < 0.5;
    palette.setColor(QPalette::ButtonText, dark ? QColor(0xff, 0x7b, 0x63) : QColor(0xc0, 0x1c, 0x28));
    // The changed copy is set back on the button, so the PaletteChange it raises goes to the
    // button, not to this view.
    m_clearButton->setPalette(palette);
}
