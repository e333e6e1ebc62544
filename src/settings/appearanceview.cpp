/*
 * Lays out the Appearance pane as sections, each holding controls tied to setting keys. Check
 * boxes come from the local toggle helper. Each of the two combo boxes gets a reader that turns
 * the stored value into an index and a writer that turns a chosen index back into a stored value.
 */
#include "settings/appearanceview.h"

#include "core/settings.h"
#include "settings/hintlabel.h"
#include "settings/settingcheckbox.h"
#include "settings/settingcombobox.h"
#include "vocabulary/strings.h"

#include <algorithm>

namespace {

// Width caps, in pixels, for both pickers and for the long-text hint.
constexpr int pickerMaximumWidth = 200;
constexpr int longTextHintMaximumWidth = 420;

QWidget *plainHint(const char *key)
{
    return new HintLabel(Strings::text(key), HintLabel::Format::plain);
}

} // namespace

AppearanceView::AppearanceView(Settings &settings, QWidget *parent)
    : SettingsContainer(contentWidth, parent)
    , m_settings(settings)
{
    using namespace SettingsKeys;
    // Builds a check box bound to one boolean key and labelled with the translated text of
    // labelKey.
    const auto toggle = [this](const SettingKey<bool> &key, const char *labelKey) {
        return new SettingCheckBox(m_settings, key, Strings::text(labelKey));
    };

    addSection({Strings::text("settings_appearance_color_scheme_title"), {makeSchemePicker()}});
    addSection({Strings::text("status_bar_title"), {toggle(animateMenuBar, "status_bar_animate_on_copy_toggle")}, true});
    addSection({Strings::text("settings_appearance_clipboard_title"),
                {toggle(showSourceAppIcon, "settings_display_source_app_icon_description"),
                 toggle(showKeyboardShortcuts, "settings_display_keyboard_shortcuts_description"),
                 toggle(showScrollbar, "settings_display_scrollbar_description"),
                 toggle(showColorIndicator, "settings_display_color_indicator_toggle"),
                 toggle(showContentTypeIndicators, "settings_display_content_type_indicators")}});
    addSection({Strings::text("settings_clipboard_truncation_mode_title"),
                {makeTruncationPicker(), plainHint("settings_clipboard_truncation_mode_description")},
                true});

    // The toggle and its hint are built before their section, so each can be named or sized before
    // the section takes them.
    QWidget *hideLongText = toggle(hideLongTextPreview, "preview_hide_large_text_title");
    hideLongText->setObjectName(QStringLiteral("HideLargeTextToggle"));
    QWidget *longTextHint = plainHint("preview_hide_large_text_hint");
    longTextHint->setMaximumWidth(longTextHintMaximumWidth);
    addSection({Strings::text("preview_title"),
                {hideLongText, longTextHint,
                 toggle(showPreviewPaneScrollbar, "settings_preview_display_scrollbar_toggle")}});
    addSection({QString(),
                {toggle(autoOpenImagePreview, "settings_auto_expand_image_preview"),
                 toggle(autoOpenSnipwise, "settings_auto_expand_snip_wise_preview")},
                true});
}

QWidget *AppearanceView::makeSchemePicker()
{
    using namespace SettingsKeys;
    // Seeded once from the setting; only the user's choices write it.
    auto *picker = new SettingComboBox(
        {Strings::text("settings_appearance_color_scheme_system"), Strings::text("settings_appearance_color_scheme_light"),
         Strings::text("settings_appearance_color_scheme_dark")},
        nullptr, selectedColorScheme.key(),
        [this] {
            // Maps light to 1, dark to 2, and both an unset preference and any other scheme to 0,
            // following the order of the three labels.
            const std::optional<ColorScheme> scheme = m_settings.get(selectedColorScheme);
            if (scheme == ColorScheme::light)
                return 1;
            return scheme == ColorScheme::dark ? 2 : 0;
        },
        [this](int selection) { applySchemeSelection(selection); });
    picker->setObjectName(QStringLiteral("ColorSchemePicker"));
    picker->setMaximumWidth(pickerMaximumWidth);
    // The accessible name comes from the section title, because the combo box has no label of its
    // own.
    picker->setAccessibleName(SettingsContainer::accessibleTitle(Strings::text("settings_appearance_color_scheme_title")));
    return picker;
}

// Any index other than 1 or 2, including -1 from an empty selection, removes the preference just
// as 0 does.
void AppearanceView::applySchemeSelection(int selection)
{
    using namespace SettingsKeys;
    switch (selection) {
    case 1: m_settings.set(selectedColorScheme, std::optional<ColorScheme>(ColorScheme::light)); break;
    case 2: m_settings.set(selectedColorScheme, std::optional<ColorScheme>(ColorScheme::dark)); break;
    default: m_settings.set(selectedColorScheme, std::optional<ColorScheme>()); break;
    }
}

QWidget *AppearanceView::makeTruncationPicker()
{
    using namespace SettingsKeys;
    // This array's order must match the three labels, because the reader and the writer use the
    // array index as the combo-box index.
    static constexpr TruncationMode modes[] = {TruncationMode::head, TruncationMode::middle, TruncationMode::tail};
    // Unlike the scheme picker, which is passed null here, this one receives the settings object
    // along with its key.
    auto *picker = new SettingComboBox(
        {Strings::text("settings_clipboard_truncation_mode_head"), Strings::text("settings_clipboard_truncation_mode_middle"),
         Strings::text("settings_clipboard_truncation_mode_tail")},
        &m_settings, truncationMode.key(),
        [this] { return int(std::find(std::begin(modes), std::end(modes), m_settings.get(truncationMode)) - std::begin(modes)); },
        [this](int index) { m_settings.set(truncationMode, modes[index]); });
    picker->setObjectName(QStringLiteral("TruncationModePicker"));
    picker->setMaximumWidth(pickerMaximumWidth);
    picker->setAccessibleName(
        SettingsContainer::accessibleTitle(Strings::text("settings_clipboard_truncation_mode_title")));
    return picker;
}
